// Command line of ostinar-host.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace ostinar::host {

// Bounds of --rate (and of an input file's rate) and of --seconds (and of a
// length taken from the notes, the MIDI file or the input).
inline constexpr double kMinRate = 1000.0;
inline constexpr double kMaxRate = 768000.0;
inline constexpr double kMaxSeconds = 3600.0;

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct NoteSpec {
    int note;
    int velocity;
    double startSeconds;
    double lengthSeconds;
};

struct ParamSpec {
    int id;
    float value;
};

// A click on the editor window at a point, at a time after it opened.
struct ClickSpec {
    int x;
    int y;
    double atSeconds;
};

// The plug-in's editor in an X window (the DISPLAY's server).
struct EditorOptions {
    bool open = false;
    double seconds = 1.0;
    int opens = 1;
    bool automate = false;
    std::vector<ClickSpec> clicks;
    std::string png;
};

struct HostOptions {
    std::string plugin;
    std::string output = "out.wav";
    bool outputGiven = false;
    double rate = 44100.0;
    bool rateGiven = false;
    int block = 512;
    double seconds = 2.0;
    bool secondsGiven = false;
    double tempo = 120.0;
    std::vector<NoteSpec> notes;
    std::string midiFile;
    std::string inputFile;
    std::vector<ParamSpec> params;
    int program = -1;  // -1: the program the plug-in opens with
    std::string chunkIn;
    std::string chunkOut;
    bool listParams = false;
    bool info = false;
    bool bench = false;
    bool help = false;
    EditorOptions editor;

    // --info, --list-params and the editor alone render nothing.
    bool wantsRender() const {
        return !(info || listParams || editor.open) || outputGiven || bench || !notes.empty() ||
               !midiFile.empty() || !inputFile.empty();
    }
};

// Throws UsageError with a one-line reason.
HostOptions parseHostOptions(const std::vector<std::string>& args);
NoteSpec parseNoteSpec(const std::string& text);
ClickSpec parseClickSpec(const std::string& text);
const char* hostUsage();

}  // namespace ostinar::host
