#pragma once
// The two small FIFOs between the host's arbitrary buffer sizes and the engine's fixed blocks.
//
// OutputFifo: the host pulls any number of frames; whenever fewer are buffered than asked, one
// block is rendered behind the buffered ones. A render happens only then, and the pull that
// follows takes more frames than were buffered before it, so at most blockSize - 1 frames are
// ever left over and two blocks of room suffice.
//
// ExternalInputFifo: the host pushes its input once per call, before pulling; each rendered
// block takes one block from it. The FIFO starts with 88 samples of silence, so host input
// reaches the patch exactly two blocks later whatever the host's block size, and the render
// never runs dry while pushes and pulls stay in step.
#include <cstdint>
#include <cstring>

#include "engine/engine_constants.h"

namespace ostinar {

class OutputFifo {
public:
    static constexpr int32_t kBlock = kBlockSize;
    static constexpr int32_t kCapacity = 2 * kBlockSize;

    // One pull, as the audio callback makes it: renders at most one block, so it may deliver
    // fewer frames than asked. On return `frames` holds the frames written and `more` is 1 while
    // frames remain buffered. `render(float* left, float* right)` writes one block of kBlock
    // frames to both pointers. A null host pointer is skipped (its frames are still consumed);
    // with a channel count other than 2 the right host buffer is never written.
    template <class Render>
    int32_t pullReplacing(float* left, float* right, int32_t& frames, int32_t& more, Render&& render) {
        return pull<false>(left, right, frames, more, render);
    }
    // The same, adding into the host buffers instead of overwriting them.
    template <class Render>
    int32_t pullAccumulating(float* left, float* right, int32_t& frames, int32_t& more, Render&& render) {
        return pull<true>(left, right, frames, more, render);
    }

    // Pulls until exactly `frames` frames are written (the callback's loop over single pulls).
    template <class Render>
    void fillReplacing(float* left, float* right, int32_t frames, Render&& render) {
        fill<false>(left, right, frames, render);
    }
    template <class Render>
    void fillAccumulating(float* left, float* right, int32_t frames, Render&& render) {
        fill<true>(left, right, frames, render);
    }

    int32_t framesBuffered() const { return framesBuffered_; }
    int32_t channels() const { return channels_; }
    void setChannels(int32_t channels) { channels_ = channels; }
    // Zeroes the buffered samples; the count of buffered frames stays (the host keeps its timing).
    void clear() noexcept;

private:
    template <bool Accumulate, class Render>
    int32_t pull(float* left, float* right, int32_t& frames, int32_t& more, Render& render) {
        const int32_t asked = frames > 0 ? frames : 0;
        if (framesBuffered_ < asked) {
            render(left_ + framesBuffered_, right_ + framesBuffered_);
            framesBuffered_ += kBlock;
        }
        const int32_t n = asked < framesBuffered_ ? asked : framesBuffered_;
        frames = n;
        if (n > 0) {
            deliver<Accumulate>(left, left_, n);
            if (channels_ == 2) deliver<Accumulate>(right, right_, n);
            // Both channels always advance together, so a later change of the channel count
            // never pairs a left frame with a stale right one.
            consume(n);
        }
        more = framesBuffered_ > 0 ? 1 : 0;
        return 0;
    }

    template <bool Accumulate, class Render>
    void fill(float* left, float* right, int32_t frames, Render& render) {
        int32_t done = 0;
        while (done < frames) {
            int32_t n = frames - done;
            int32_t more = 0;
            pull<Accumulate>(left ? left + done : nullptr, right ? right + done : nullptr, n, more, render);
            done += n;
        }
    }

    template <bool Accumulate>
    static void deliver(float* host, const float* fifo, int32_t n) noexcept {
        if (!host) return;
        if constexpr (Accumulate) {
            for (int32_t i = 0; i < n; ++i) host[i] += fifo[i];
        } else {
            std::memcpy(host, fifo, static_cast<std::size_t>(n) * sizeof(float));
        }
    }

    void consume(int32_t n) noexcept;

    float left_[kCapacity] = {};
    float right_[kCapacity] = {};
    int32_t framesBuffered_ = 0;
    int32_t channels_ = 2;
};

class ExternalInputFifo {
public:
    static constexpr int32_t kBlock = kBlockSize;
    static constexpr int32_t kCapacity = kExternalFifoCapacity;
    static constexpr int32_t kStartDelay = 2 * kBlockSize;

    // Empty, idle, with the write index two blocks ahead of the read index.
    void prepare() noexcept;

    // Appends `frames` frames of host input; a null channel pushes zeros. Frames beyond the
    // capacity are dropped.
    void push(const float* left, const float* right, int32_t frames) noexcept;

    // Once per rendered block. For each non-null block pointer (a connected external jack):
    // while input flows, the next block of input when a whole block is buffered, else the
    // block keeps its previous samples; while idle, zeros. Then the read index advances by one
    // block (whether or not anything was read), and the FIFO goes idle when it runs past the end.
    void readBlock(float* left, float* right) noexcept;

    // Zeroes the stored input; the indexes stay (an engine reset keeps the host's timing).
    void clearSamples() noexcept {
        std::memset(left_, 0, sizeof left_);
        std::memset(right_, 0, sizeof right_);
    }

    bool active() const { return active_ != 0; }
    int32_t readIndex() const { return read_; }
    int32_t writeIndex() const { return write_; }

private:
    float left_[kCapacity] = {};
    float right_[kCapacity] = {};
    int32_t read_ = 0;
    int32_t write_ = kStartDelay;
    int32_t active_ = 0;
};

}  // namespace ostinar
