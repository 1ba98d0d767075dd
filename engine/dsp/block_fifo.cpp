/*
 * Moves stereo float frames through linear buffers. OutputFifo keeps its unread frames at the
 * front, while ExternalInputFifo runs a read and a write position along its buffer: prepare sets
 * the starting lead, push appends, and readBlock takes kBlock frames at a time.
 */
#include "engine/dsp/block_fifo.h"

#include <cstring>

namespace ostinar {

namespace {

void moveFrames(float* dst, const float* src, int32_t n) noexcept {
    if (n > 0) std::memmove(dst, src, static_cast<std::size_t>(n) * sizeof(float));
}

void zeroFrames(float* dst, int32_t n) noexcept {
    if (n > 0) std::memset(dst, 0, static_cast<std::size_t>(n) * sizeof(float));
}

}  // namespace

void OutputFifo::clear() noexcept {
    zeroFrames(left_, kCapacity);
    zeroFrames(right_, kCapacity);
}

void OutputFifo::consume(int32_t n) noexcept {
    // n must not exceed framesBuffered_, or the count goes negative.
    const int32_t rest = framesBuffered_ - n;
    moveFrames(left_, left_ + n, rest);
    moveFrames(right_, right_ + n, rest);
    framesBuffered_ = rest;
}

void ExternalInputFifo::prepare() noexcept {
    zeroFrames(left_, kCapacity);
    zeroFrames(right_, kCapacity);
    read_ = 0;
    write_ = kStartDelay;
    active_ = 0;
}

void ExternalInputFifo::push(const float* left, const float* right, int32_t frames) noexcept {
    const int32_t n = frames > 0 ? frames : 0;
    active_ = 1;
    // The render read past everything pushed (an underrun): start again from the front.
    if (write_ < read_) read_ = write_ = 0;
    // Unread frames slide to the front only when n more would reach the end; whatever still
    // exceeds the room is dropped.
    if (write_ >= kCapacity - n) {
        moveFrames(left_, left_ + read_, write_ - read_);
        moveFrames(right_, right_ + read_, write_ - read_);
        write_ -= read_;
        read_ = 0;
    }
    const int32_t room = kCapacity - write_;
    const int32_t fit = n < room ? n : room;
    if (left) {
        moveFrames(left_ + write_, left, fit);
    } else {
        zeroFrames(left_ + write_, fit);
    }
    if (right) {
        moveFrames(right_ + write_, right, fit);
    } else {
        zeroFrames(right_ + write_, fit);
    }
    write_ += fit;
}

void ExternalInputFifo::readBlock(float* left, float* right) noexcept {
    if (active_) {
        if (write_ - read_ >= kBlock) {
            if (left) moveFrames(left, left_ + read_, kBlock);
            if (right) moveFrames(right, right_ + read_, kBlock);
        }
        // The position advances even when too few frames were there, which is how push comes to
        // see write_ < read_.
        read_ += kBlock;
        // Without further pushes the reads end up here and turn to silence until push sets active_
        // again.
        if (read_ > kCapacity) {
            active_ = 0;
            read_ = write_ = 0;
        }
    } else {
        if (left) zeroFrames(left, kBlock);
        if (right) zeroFrames(right, kBlock);
    }
}

}  // namespace ostinar
