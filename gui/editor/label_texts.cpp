#include "gui/editor/label_texts.h"

#include <cctype>

#include "plugin/params/long_names.h"

namespace ostinar::panel_labels {

namespace {

struct Short {
    const char* name;
    const char* label;
};

// Whole names (of jacks, without their module) printed another way.
// clang-format off
constexpr Short kWholeNames[] = {
    {"Input", "IN"}, {"Out", "OUT"}, {"Output", "OUT"}, {"Mod", "MOD"},
    {"Envelope VCA 1", "TRIG"}, {"Envelope VCA 2", "TRIG"},
    {"Velocity", "VEL"}, {"After Touch", "AFT"}, {"Modulation Wheel", "WHEEL"},
    {"follow 1", "K1"}, {"follow 2", "K2"}, {"follow 3", "K3"}, {"follow 4", "K4"},
    {"output 1", "S1"}, {"output 2", "S2"}, {"output 3", "S3"}, {"output 4", "S4"},
    {"Joystick 1 X", "X1"}, {"Joystick 1 Y", "Y1"}, {"Joystick 2 X", "X2"}, {"Joystick 2 Y", "Y2"},
    {"Ext Left", "EXT L"}, {"Ext Right", "EXT R"}, {"Out TOS Left", "OUT L"}, {"Out TOS Right", "OUT R"},
    {"Freq. modulation 1", "FM 1"}, {"Freq. modulation 2", "FM 2"}, {"Freq. modulation 3", "FM 3"},
    {"Res. modulation", "RM"}, {"Synchro", "SYNC"}, {"synchro", "SYNC"}, {"Out Mix", "MIX"},
    {"White noise 1", "WHITE"}, {"White noise 2", "WHITE"}, {"Pink noise 1", "PINK"}, {"Pink noise 2", "PINK"},
    {"Dual Trigger 1", "TRIG 1"}, {"Dual Trigger 2", "TRIG 2"}, {"Control", "CTRL"}, {"Trigger", "TRIG"},
    {"Keyboard source", "KEYB"}, {"Sequencer source", "SEQ"},
};

// Leading words of long names, the longest match winning; what follows them
// (the module and its number) is left off.
constexpr Short kLeadingWords[] = {
    {"AttackTime", "ATTACK"}, {"DecayTime", "DECAY"}, {"ReleaseTime", "RELEASE"}, {"SustainLevel", "SUSTAIN"},
    {"SlopeTime", "SLOPE"}, {"SlopeLevel", "BREAK"}, {"Level", "LEVEL"}, {"Panoramic", "PAN"},
    {"Accord", "TUNE"}, {"Tune", "TUNE"}, {"Transpose", "OCT"}, {"Range", "RANGE"}, {"Sel. Range", "RANGE"},
    {"Width", "WIDTH"}, {"Frequence", "FREQ"}, {"Frequency", "FREQ"}, {"Freq", "FREQ"},
    {"Amount AM", "AM"}, {"Amount FM", "FM"}, {"Amount FM1", "FM 1"}, {"Amount FM2", "FM 2"},
    {"Amount FM3", "FM 3"}, {"Amount FM4", "FM 4"}, {"Amount FM5", "FM 5"}, {"Amount PWM", "PWM"},
    {"Amount PWM1", "PWM 1"}, {"Amount PWM2", "PWM 2"}, {"Amount RM", "RM"}, {"Amount RM1", "RM"},
    {"Amount GM", "GM"}, {"Amount DM", "DM"}, {"Amount Chorus", "AMOUNT"}, {"Amount Vowel", "VOWEL"},
    {"Synchro On", "SYNC"}, {"Gain", "GAIN"}, {"Rate", "RATE"}, {"Delay", "DELAY"}, {"Fade In", "FADE"},
    {"Lfo1 Tempo Sync. On", "SYNC"}, {"Lfo2 Tempo Sync. On", "SYNC"}, {"Delay Tempo Sync. On", "SYNC"},
    {"Sequencer Tempo Sync. On", "SYNC"}, {"Out1 Step", "ROW 1"}, {"Out2 Step", "ROW 2"},
    {"Out3 Step", "ROW 3"}, {"Next Step", "NEXT"}, {"Sequencer Step", "STEP"}, {"Sequencer Raw", "ROW"},
    {"Glide", "GLIDE"},
    {"Level Band", "LVL"}, {"Quality Band", "Q"}, {"Volum FilterBank", "VOL"}, {"FilterBank", "BANK"},
    {"Chorus", "CHORUS"}, {"RateLeft", "RATE L"}, {"RateRight", "RATE R"}, {"FeedBackLeft", "FB L"},
    {"FeedBackRight", "FB R"}, {"CrossFeedBackLeft", "CROSS L"}, {"CrossFeedBackRight", "CROSS R"},
    {"Wet Level", "WET"}, {"Dry Level", "DRY"}, {"Sequencer On", "ON"}, {"Sequencer Off", "OFF"},
    {"Sustain Time", "SUSTAIN"}, {"Sequencer Forward/Backward", "DIR"}, {"Modulation Wheel", "WHEEL"},
    {"Pitch Bend Wheel", "BEND"}, {"CutOff", "CUTOFF"}, {"Keyb.", "KEYB"}, {"Osc. Coarse Bender", "OSC BEND"},
    {"Filter. Coarse Bender", "FLT BEND"}, {"General Volume", "VOLUME"}, {"General Tune", "TUNE"},
    {"Playing Mode", "MODE"}, {"Portamento", "PORTA"}, {"Legato On", "LEGATO"}, {"Retrigg On", "RETRIG"},
    {"Voice Detune", "DETUNE"}, {"Chorus Type", "TYPE"}, {"Phaser Type", "TYPE"}, {"StereoRate", "ST RATE"},
    {"StereoWidth", "WIDTH"}, {"Phaser Rate", "RATE"}, {"Phaser Amount", "AMOUNT"}, {"Phaser Sweep", "SWEEP"},
    {"Phaser Resonance", "RES"}, {"Phaser Stereo", "STEREO"}, {"Resonance", "RES"}, {"Res", "RES"},
    {"Mixture", "MIX"}, {"Type", "TYPE"}, {"Threshold", "THRESH"}, {"Time", "TIME"},
    {"Trigg Delay Mode", "MODE"}, {"Trigg Delay", "TIME"}, {"Depth", "DEPTH"}, {"Ring Mod. HiQ", "HIQ"},
    {"Vowel", "VOWEL"}, {"Vca1 Soft Clip", "SOFT"}, {"Vca2 Soft Clip", "SOFT"}, {"Joystick1", "JOY 1"},
    {"Joystick2", "JOY 2"}, {"LFO On", "LFO"}, {"LFO Off", "OFF"},
    {"LFO off", "OFF"}, {"S&H 1 trigg out", "TRIG OUT"}, {"S&H 2 trigg out", "TRIG OUT"},
};
// clang-format on

std::string capitals(std::string_view text) {
    std::string out;
    for (char c : text) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A word ends at a space, at the end or where the module's number begins
// ("Glide1 Sequencer" starts with "Glide").
bool startsWithWord(std::string_view text, std::string_view word) {
    if (text.substr(0, word.size()) != word) return false;
    if (text.size() == word.size()) return true;
    const char next = text[word.size()];
    return next == ' ' || std::isdigit(static_cast<unsigned char>(next));
}

// A jack's name without its module and the module's number: "Osc 1 SAW"
// under "Osc" is "SAW".
std::string_view withoutModule(std::string_view name, std::string_view module) {
    // A jack of a numbered unit inside the module ("Driver 1 FM 1" under
    // "Osc") without the unit.
    const std::size_t unit = name.find(' ');
    if (startsWithWord(name, "Driver") && unit + 2 < name.size() &&
        std::isdigit(static_cast<unsigned char>(name[unit + 1])) &&
        name.find(' ', unit + 1) != std::string_view::npos)
        return name.substr(name.find(' ', unit + 1) + 1);
    if (module.empty() || !startsWithWord(name, module) || name.size() == module.size()) return name;
    std::string_view rest = name.substr(module.size() + 1);
    const std::size_t space = rest.find(' ');
    if (space != std::string_view::npos && std::isdigit(static_cast<unsigned char>(rest[0]))) {
        rest = rest.substr(space + 1);
    }
    return rest;
}

}  // namespace

std::string shortLabel(std::string_view name) {
    for (const Short& s : kWholeNames) {
        if (name == s.name) return s.label;
    }
    const Short* best = nullptr;
    std::size_t bestLength = 0;
    for (const Short& s : kLeadingWords) {
        const std::string_view word(s.name);
        if (word.size() > bestLength && startsWithWord(name, word)) {
            best = &s;
            bestLength = word.size();
        }
    }
    return best ? std::string(best->label) : capitals(name);
}

bool namedByRow(const ControlRow& row) {
    const char* longName = row.id >= 0 ? parameterLongName(row.id) : "";
    if (!longName) return false;
    for (std::string_view word : {"Out1 Step", "Out2 Step", "Out3 Step", "Next Step"}) {
        if (startsWithWord(longName, word)) return true;
    }
    return false;
}

std::string controlLabel(const ControlRow& row) {
    switch (row.widget) {
        case Widget::kLamp:
        case Widget::kDisplay:
        case Widget::kKeyboard:
            return {};
        case Widget::kInput:
        case Widget::kModulationInput:
        case Widget::kOutput:
            return row.name ? shortLabel(withoutModule(row.name, row.module ? row.module : ""))
                            : std::string();
        default:
            break;
    }
    const char* longName = row.id >= 0 ? parameterLongName(row.id) : "";
    if (longName && *longName) return shortLabel(longName);
    return row.name ? shortLabel(row.name) : std::string();
}

}  // namespace ostinar::panel_labels
