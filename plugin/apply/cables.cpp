// Cable parameters: each holds the number of the output jack plugged into its
// input jack (negative for none). Applying one plugs or unplugs that input for
// every voice; the scans and the automatic patch read the cable values stored in
// the record and change them through setParameter like any other parameter.

#include <array>
#include <cstring>

#include "engine/engine_constants.h"
#include "engine/jack_names.h"
#include "plugin/apply/parameter_applier.h"
#include "plugin/params/float_to_int.h"
#include "plugin/params/parameter_names.h"
#include "plugin/params/program_record.h"

namespace ostinar {
namespace {

// Inverse of the input jack table: the input of every cable id.
struct CableInputs {
    std::array<int16_t, kStoredParameterCount> input{};
    CableInputs() {
        input.fill(kNoJack);
        for (int32_t in = 0; in < kInputJackCount; ++in) {
            const int32_t id = kInputJackNames[in].cableParameter;
            if (isStoredParameter(id) && isCableParameter(id))
                input[static_cast<size_t>(id)] = static_cast<int16_t>(in);
        }
    }
};

const CableInputs& cableInputs() {
    static const CableInputs table;
    return table;
}

constexpr ParameterId kFirstCable = 573;
constexpr ParameterId kLastCable = 797;

constexpr float kModWheelOutput = 83.0f;
constexpr float kLfo2SineOutput = 99.0f;
constexpr float kFirstMixerOutput = 57.0f;  // mixer channel k's output is 57 + k
constexpr int32_t kNoFreeMixerChannel = 11;

}  // namespace

int32_t ParameterApplier::cableParameterToInputJack(ParameterId id) noexcept {
    return isStoredParameter(id) ? cableInputs().input[static_cast<size_t>(id)] : kNoJack;
}

void ParameterApplier::outputJackName(char* buffer, int32_t output) noexcept {
    if (!buffer) return;
    const char* name = ostinar::outputJackName(output);
    if (!name) name = "None";
    std::strncpy(buffer, name, kOutputJackNameBufferSize - 1);
    buffer[kOutputJackNameBufferSize - 1] = '\0';
}

int32_t ParameterApplier::outputJackFromName(const char* text) noexcept {
    return text ? ostinar::outputJackFromName(text) : kNoJack;
}

bool ParameterApplier::applyCable(float value, int32_t input) {
    // NaN, negative numbers and numbers past the last output jack are no cable.
    if (!(value >= 0.0f) || !(value < static_cast<float>(kOutputJackCount))) return unplug(input);
    const int32_t out = saturatingToInt(value);
    // Re-sending the cable an input already holds leaves it alone: no unplug and
    // replug, so a program re-send does not restart what the cable feeds.
    if (engine_.getInputConnection(input) == out) return true;
    return unplug(input) && plug(out, input);
}

int32_t ParameterApplier::getInputConnection(int32_t input) const {
    return engine_.getInputConnection(input);
}

bool ParameterApplier::isOutputPatched(float output) const {
    for (ParameterId id = kFirstCable; id <= kLastCable; ++id)
        if (isCableParameter(id) && stored(id) == output) return true;
    return false;
}

bool ParameterApplier::isLfo2Patched() const {
    for (float out = 99.0f; out <= 103.0f; out += 1.0f)
        if (isOutputPatched(out)) return true;
    return false;
}

// A channel is free when its output feeds nothing and it is linked neither to
// the channel before (channel 0 has none) nor to the one after it.
int32_t ParameterApplier::findFreeMixerChannel() const {
    for (int32_t k = 0; k < kNoFreeMixerChannel; ++k) {
        if (isOutputPatched(kFirstMixerOutput + static_cast<float>(k))) continue;
        if (k != 0 && !(stored(param::LINK_SUPERMIXE(k + 1)) >= 0.5f)) continue;
        if (!(stored(param::LINK_SUPERMIXE(k + 2)) >= 0.5f)) continue;
        return k;
    }
    return kNoFreeMixerChannel;
}

void ParameterApplier::patchOscillatorFm(int32_t osc, int32_t channel) {
    const int n = osc + 1;
    for (ParameterId id : {param::IN_FM1_OSC(n), param::IN_FM2_OSC(n), param::IN_FM3_OSC(n),
                           param::IN_FM4_OSC(n), param::IN_FM5_OSC(n)}) {
        if (!(stored(id) < 0.0f)) continue;
        setParameter(id, kFirstMixerOutput + static_cast<float>(channel));
        // The amount set is always the first FM input's, whichever input took the cable.
        setParameter(param::AMOUNT_FM1_OSC(n), 0.5456249713897705f);
        return;
    }
}

int32_t ParameterApplier::autoConnect() {
    if (isOutputPatched(kModWheelOutput)) return 3;
    const int32_t k = findFreeMixerChannel();
    if (k >= kNoFreeMixerChannel) return 2;
    const bool lfo2WasPatched = isLfo2Patched();
    const int channel = k + 1;
    setParameter(param::IN_AM_SUPERMIXE(channel), kModWheelOutput);  // the AM input: the wheel
    setParameter(param::GAIN_AM_SUPERMIXE(channel), 1.0f);
    setParameter(param::INPUT_SUPERMIXE(channel), kLfo2SineOutput);  // the audio input: LFO 2 sine
    for (int32_t osc = 0; osc < 3; ++osc) patchOscillatorFm(osc, k);
    setParameter(param::GAIN_SUPERMIXE(channel), 0.0f);
    setParameter(param::CLIP_SUPERMIXE(channel), 1.0f);
    setParameter(param::LINK_SUPERMIXE(channel + 1), 1.0f);  // linked to the next channel
    setParameter(param::INV_SUPERMIXE(channel), 1.0f);
    if (lfo2WasPatched) return 1;
    setParameter(param::RATE_LFO(2), 0.4389302134513855f);
    setParameter(param::SYNC_TEMPO_LFO(2), 0.5f);  // free running
    setParameter(param::DELAI_LFO(2), 0.0f);
    setParameter(param::FADE_LFO(2), 0.0f);
    return 1;
}

}  // namespace ostinar
