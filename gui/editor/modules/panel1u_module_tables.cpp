#include "gui/editor/modules/panel1u_module_tables.h"

#include "gui/toolkit/a_cable.h"
#include "plugin/params/parameter_names.h"

namespace ostinar::rack_1u {

namespace {

using namespace param;

// The names the numbered modules register their jacks under.
constexpr const char* kEnvelopeModules[kEnvelopes] = {"Envelope 1", "Envelope 2", "Envelope 3",
                                                      "Envelope 4", "Envelope 5", "Envelope 6"};
constexpr const char* kFollowerModules[kFollowers] = {"Env. Follower 1", "Env. Follower 2", "Env. Follower 3",
                                                      "Env. Follower 4"};
constexpr const char* kSampleAndHoldModules[kSampleAndHolds] = {"Sample and hold 1", "Sample and hold 2"};

// Output jack numbers of the numbered modules.
constexpr int kEnvelopeOutputs[kEnvelopes] = {51, 52, 53, 54, 55, 56};
struct FollowerOutputs {
    int signal;
    int trigger;
    int invertedTrigger;
};
constexpr FollowerOutputs kFollowerOutputs[kFollowers] = {
    {138, 139, 140}, {141, 142, 143}, {144, 145, 146}, {147, 148, 149}};
constexpr int kSampleAndHoldOutputs[kSampleAndHolds] = {150, 151};

constexpr const char* kTrig = "Trig";
constexpr const char* kTriggerDelay = "Trigger Delay";
constexpr const char* kNoise = "Noise";
constexpr const char* kRingMod = "Ring mod";

// clang-format off
constexpr ControlRow kTrigRows[] = {
    {.widget = Widget::kKnob, .style = sharedKnobStyle(3), .id = MODE_TRIGG_DELAI1, .x = 6, .y = 110},
    {.widget = Widget::kKnob, .style = sharedKnobStyle(1), .id = TEMPS1_TRIGG_DELAI1, .x = 3, .y = 25},
    {.widget = Widget::kKnob, .style = sharedKnobStyle(1), .id = TEMPS2_TRIGG_DELAI1, .x = 3, .y = 160},
    {.widget = Widget::kInput, .style = sharedJackStyle(2), .id = INPUT1_TRIGG_DELAI1, .x = 17, .y = 75, .name = "Dual Trigger 1", .module = kTrig, .family = kTriggerJack},
    {.widget = Widget::kInput, .style = sharedJackStyle(2), .id = INPUT2_TRIGG_DELAI1, .x = 17, .y = 210, .name = "Dual Trigger 2", .module = kTrig, .family = kTriggerJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(2), .id = 86, .name = "Trigger delay 1", .module = kTriggerDelay, .family = kTriggerJack, .menuOnly = true},
    {.widget = Widget::kOutput, .style = sharedJackStyle(2), .id = 87, .name = "Trigger delay 2", .module = kTriggerDelay, .family = kTriggerJack, .menuOnly = true},
};

// The outputs first, then the inputs.
constexpr ControlRow kNoiseRows[] = {
    {.widget = Widget::kKnob, .style = sharedKnobStyle(4), .id = FREQ_NOISE_PASSE_BAS, .x = 6, .y = 25},
    {.widget = Widget::kKnob, .style = sharedKnobStyle(4), .id = FREQ_NOISE_PASSE_HAUT, .x = 6, .y = 101},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 92, .x = 32, .y = 75, .name = "Noise LPF", .module = kNoise, .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 93, .x = 32, .y = 150, .name = "Noise HPF", .module = kNoise, .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 88, .x = 4, .y = 186, .name = "White noise 1", .module = kNoise, .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 89, .x = 32, .y = 186, .name = "White noise 2", .module = kNoise, .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 90, .x = 4, .y = 211, .name = "Pink noise 1", .module = kNoise, .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 91, .x = 32, .y = 211, .name = "Pink noise 2", .module = kNoise, .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = INPUT_NOISE_PASSE_BAS, .x = 4, .y = 75, .name = "Noise LPF", .module = kNoise, .family = kSignalJack},
    {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = INPUT_NOISE_PASSE_HAUT, .x = 4, .y = 150, .name = "Noise HPF", .module = kNoise, .family = kSignalJack},
};

constexpr ControlRow kRingModRows[] = {
    {.widget = Widget::kKnob, .style = sharedKnobStyle(0), .id = RINGMOD_FREQ, .x = 6, .y = 25},
    {.widget = Widget::kKnob, .style = sharedKnobStyle(0), .id = RINGMOD_DEPTH, .x = 6, .y = 71},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = INPUT_FM_RINGMOD, .x = 18, .y = 127, .secondId = RINGMOD_FM_AMOUNT, .name = "FM", .module = kRingMod, .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = INPUT_DEPTH_RINGMOD, .x = 18, .y = 150, .secondId = RINGMOD_DEPTH_AMOUNT, .name = "Depth", .module = kRingMod, .family = kSignalJack},
    {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = INPUT_AUDIO_RINGMOD, .x = 5, .y = 211, .name = "Input", .module = kRingMod, .family = kSignalJack},
    {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = INPUT_MULT_RINGMOD, .x = 5, .y = 180, .name = "Mult", .module = kRingMod, .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 152, .x = 32, .y = 211, .name = "Out", .module = kRingMod, .family = kSignalJack, .colour = kRedCable},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(2), .id = RINGMOD_SURECH, .x = 34, .y = 182},
};
// clang-format on

// Family functions count from 1.
constexpr int member(int n) { return n + 1; }

}  // namespace

// clang-format off
std::array<ControlRow, 6> envelopeRows(int n) {
    const char* module = kEnvelopeModules[n];
    return {{
        {.widget = Widget::kKnob, .style = sharedKnobStyle(1), .id = TEMPS_ATTAQUE_AUX(member(n)), .x = 3, .y = 25},
        {.widget = Widget::kKnob, .style = sharedKnobStyle(1), .id = TEMPS_DECAY_AUX(member(n)), .x = 3, .y = 70},
        {.widget = Widget::kKnob, .style = sharedKnobStyle(1), .id = TEMPS_RELEASE_AUX(member(n)), .x = 3, .y = 110},
        {.widget = Widget::kKnob, .style = sharedKnobStyle(1), .id = NIVEAU_SUSTAIN_AUX(member(n)), .x = 3, .y = 161},
        // Every envelope's trigger input carries the same name.
        {.widget = Widget::kInput, .style = sharedJackStyle(2), .id = IN_TRIGG_ADSR_AUX(member(n)), .x = 4, .y = 210, .name = "AUX 1", .module = module, .family = kTriggerJack},
        {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = kEnvelopeOutputs[n], .x = 32, .y = 211, .name = "Out", .module = module, .family = kSignalJack, .colour = kGreenCable},
    }};
}

std::array<ControlRow, 9> followerRows(int n) {
    const char* module = kFollowerModules[n];
    const FollowerOutputs& out = kFollowerOutputs[n];
    return {{
        {.widget = Widget::kKnob, .style = sharedKnobStyle(8), .id = SUIVEUR_MODE(member(n)), .x = 5, .y = 29},
        {.widget = Widget::kKnob, .style = sharedKnobStyle(0), .id = SUIVEUR_SEUIL(member(n)), .x = 6, .y = 79},
        {.widget = Widget::kKnob, .style = sharedKnobStyle(5), .id = SUIVEUR_TEMPS(member(n)), .x = 17, .y = 124},
        {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = INPUT_SUIVEUR(member(n)), .x = 4, .y = 159, .name = "Input", .module = module, .family = kSignalJack},
        {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = INPUT_CONTROL_SUIVEUR(member(n)), .x = 4, .y = 194, .name = "Control", .module = module, .family = kSignalJack},
        {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = out.signal, .x = 33, .y = 159, .name = "Output", .module = module, .family = kSignalJack, .colour = kRedCable},
        {.widget = Widget::kOutput, .style = sharedJackStyle(2), .id = out.trigger, .name = "Trigger env. follow.", .module = module, .family = kTriggerJack, .menuOnly = true},
        {.widget = Widget::kOutput, .style = sharedJackStyle(2), .id = out.invertedTrigger, .name = "Trigger env. follow. inv", .module = module, .family = kTriggerJack, .menuOnly = true},
        {.widget = Widget::kLamp, .style = sharedSwitchStyle(1), .x = 33, .y = 196},
    }};
}

std::array<ControlRow, 6> sampleAndHoldRows(int n) {
    const char* module = kSampleAndHoldModules[n];
    return {{
        {.widget = Widget::kKnob, .style = sharedKnobStyle(0), .id = SAMPLE_RATE(member(n)), .x = 6, .y = 25},
        {.widget = Widget::kKnob, .style = sharedKnobStyle(1), .id = SAMPLE_GLIDE(member(n)), .x = 3, .y = 135},
        {.widget = Widget::kSwitch, .style = sharedSwitchStyle(0), .id = SAMPLE_TRIGG(member(n)), .x = 26, .y = 88},
        {.widget = Widget::kInput, .style = sharedJackStyle(2), .id = INPUT_TRIGG_SAMPLE(member(n)), .x = 3, .y = 89, .name = "Trigger", .module = module, .family = kTriggerJack},
        {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = INPUT_SAMPLE(member(n)), .x = 4, .y = 211, .name = "Input", .module = module, .family = kSignalJack},
        {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = kSampleAndHoldOutputs[n], .x = 32, .y = 211, .name = "Out", .module = module, .family = kSignalJack, .colour = kRedCable},
    }};
}
// clang-format on

std::span<const ControlRow> trigRows() { return kTrigRows; }
std::span<const ControlRow> noiseRows() { return kNoiseRows; }
std::span<const ControlRow> ringModRows() { return kRingModRows; }

}  // namespace ostinar::rack_1u
