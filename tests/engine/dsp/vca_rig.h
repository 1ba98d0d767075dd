#pragma once
// Drives a VcaCore the way the VCA module will: 44-sample blocks with history, one input block per
// voice slot for the audio, the envelope and the AM source, commands through the settings cells.
// By default every voice below the count is sounding, has an envelope held at 1, no AM, and the
// level command at 0 dB has been sent and allowed to settle.
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/dsp/vca_core.h"

namespace ostinar::test {

class VcaRig {
public:
    static constexpr int kBlock = kBlockSize;
    static constexpr int kHistory = kHistoryLength;

    explicit VcaRig(float sampleRate = 44100.0f, int voices = 4) : sampleRate_(sampleRate) {
        VcaSettingsCells s;
        s.voiceCount = voices;
        s.blockSize = kBlock;
        s.history = kHistory;
        ok = vca.init(s, 44100) == 0;
        vca.setSampleRate(sampleRate);
        for (int v = 0; v < voices; ++v) setVoiceState(v, kVoiceSounding);
        for (int v = 0; v < kVoiceSlots; ++v) {
            env[v].fill(1.0f);
            inputs[v].audio = audio[v].data();
            inputs[v].envelope = env[v].data();
        }
        setLevelDb(0.0f);
        settleLevel();
    }

    void send(int32_t code, const std::function<void(VcaSettingsCells&)>& fill = {}) {
        if (fill) fill(cells_);
        vca.handleMessage(cells_, code);
    }
    void setLevelDb(float db) {
        send(kVcaCodeLevel, [db](VcaSettingsCells& c) { c.levelDb = db; });
    }
    void setAmAmount(float a) {
        send(kVcaCodeAmAmount, [a](VcaSettingsCells& c) { c.amAmount = a; });
    }
    void setSaturation(bool on) {
        send(kVcaCodeSaturation, [on](VcaSettingsCells& c) { c.saturation = on; });
    }
    void setVoiceState(int v, int32_t state) {
        send(kVcaCodeVoiceState, [v, state](VcaSettingsCells& c) {
            c.voice = v;
            c.voiceState = state;
        });
    }
    // Half a second of blocks with silent input, so the smoothed level reaches its target.
    void settleLevel() {
        run(500 * 44100 / 1000 / kBlock, [](int, long) { return 0.0f; });
    }

    void patchAm(int v, bool controlRate) {
        inputs[v].am = am[v].data();
        inputs[v].amControlRate = controlRate;
    }
    void fillAm(int v, float value) { am[v].fill(value); }

    // Renders `blocks` blocks; signal(voice, sampleIndex) feeds every voice whose audio is
    // patched. Returns the output of `voice`, block after block.
    template <class Signal>
    std::vector<float> run(int blocks, Signal signal, int voice = 0) {
        std::vector<float> out;
        out.reserve(static_cast<std::size_t>(blocks) * kBlock);
        for (int b = 0; b < blocks; ++b) {
            for (int v = 0; v < kVoiceSlots; ++v) {
                for (int i = 0; i < kBlock; ++i) audio[v][i] = signal(v, sample_ + i);
            }
            vca.process(inputs);
            sample_ += kBlock;
            const float* o = vca.outputBlock(voice);
            out.insert(out.end(), o, o + kBlock);
        }
        return out;
    }

    // A sine of `hz` and `amplitude` on every voice.
    std::vector<float> runSine(int blocks, double hz, double amplitude, int voice = 0) {
        const double w = 2.0 * 3.14159265358979323846 * hz / sampleRate_;
        return run(
            blocks,
            [=](int, long n) { return static_cast<float>(amplitude * std::sin(w * static_cast<double>(n))); },
            voice);
    }

    static float peak(const std::vector<float>& x, std::size_t from = 0) {
        float p = 0.0f;
        for (std::size_t i = from; i < x.size(); ++i) p = std::max(p, std::fabs(x[i]));
        return p;
    }

    // Amplitude of the `hz` component over the last `periods` whole periods of x (single-bin DFT).
    double amplitude(const std::vector<float>& x, double hz, int periods) const {
        const std::size_t n = static_cast<std::size_t>(std::lround(periods * sampleRate_ / hz));
        const std::size_t start = x.size() - n;
        const double w = 2.0 * 3.14159265358979323846 * hz / sampleRate_;
        double re = 0.0, im = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            re += x[start + i] * std::cos(w * static_cast<double>(i));
            im += x[start + i] * std::sin(w * static_cast<double>(i));
        }
        return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(n);
    }

    int blocksFor(double seconds) const {
        return static_cast<int>(std::ceil(seconds * sampleRate_ / kBlock));
    }

    VcaCore vca;
    bool ok = false;
    std::array<std::array<float, kBlock>, kVoiceSlots> audio{}, env{}, am{};
    VcaInputs inputs{};

private:
    float sampleRate_;
    long sample_ = 0;
    VcaSettingsCells cells_{};
};

}  // namespace ostinar::test
