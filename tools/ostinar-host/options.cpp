/*
 * Turns the host's argument words into a HostOptions and holds the usage text. parseHostOptions
 * walks the words once; a flag that needs a value pulls the next word through a shared index and
 * stores it or hands it to a parser. The parsers build on one another: parseNumber converts,
 * parseInteger and parseInRange narrow its result, and the note, parameter and click parsers cut
 * their text up first. A rejected word ends the walk with a UsageError, so no half-filled options
 * are returned.
 */
#include "tools/ostinar-host/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace ostinar::host {

namespace {

// Takes the forms strtod takes, so '1e3' is a number too, but the whole text has to be used up.
double parseNumber(const std::string& text, const std::string& what) {
    // strtod consumes nothing of an empty text, which leaves end at the text's end; the check
    // below would take that for a good 0.
    if (text.empty()) {
        throw UsageError(what + ": empty number");
    }
    // strtod sets errno on a range error but does not clear it on success, so a leftover value
    // would reject a good number.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // '12x' stops before the x and '1e999' sets errno, but 'inf' and 'nan' convert without either
    // sign, hence isfinite. The callers' range checks rely on it: a NaN compares false with both
    // bounds and would pass them.
    if (end != text.c_str() + text.size() || errno != 0 || !std::isfinite(value)) {
        throw UsageError(what + ": '" + text + "' is not a number");
    }
    return value;
}

// Goes through double, so '1e3' gives 1000 and '2.0' gives 2, while '2.5' is refused.
int parseInteger(const std::string& text, const std::string& what) {
    const double value = parseNumber(text, what);
    // Must come before the cast, which is undefined for values int cannot hold. The bound is
    // symmetric: -2147483647 passes, -2147483648 does not.
    if (value != std::floor(value) || std::fabs(value) > 2147483647.0) {
        throw UsageError(what + ": '" + text + "' is not a whole number");
    }
    return static_cast<int>(value);
}

// Both bounds are themselves allowed: with 1 .. 999, '1' and '999' pass and '0.5' throws.
double parseInRange(const std::string& text, const std::string& what, double low, double high) {
    const double value = parseNumber(text, what);
    if (value < low || value > high) {
        throw UsageError(what + ": " + text + " is outside " + std::to_string(low) + " .. " +
                         std::to_string(high));
    }
    return value;
}

// Gives one part more than there are separators and keeps empty parts, so '60::1' becomes '60', ''
// and '1' and callers can rely on the count. An empty text gives one empty part, never an empty
// list.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// Cuts at the first '=': '3=0.5' gives id 3 and value 0.5, while '3=1=2' leaves '1=2' for
// parseNumber, which refuses it.
ParamSpec parseParamSpec(const std::string& text) {
    const auto at = text.find('=');
    if (at == std::string::npos) {
        throw UsageError("--param: '" + text + "' is not ID=VALUE");
    }
    const int id = parseInteger(text.substr(0, at), "--param id");
    if (id < 0) {
        throw UsageError("--param: id " + std::to_string(id) + " is negative");
    }
    const double value = parseNumber(text.substr(at + 1), "--param value");
    return {id, static_cast<float>(value)};
}

}  // namespace

// '60:100:0.5:2' is note 60 at velocity 100, sounding from 0.5 s to 2.5 s. An empty field still
// counts towards the four and then fails in parseNumber.
NoteSpec parseNoteSpec(const std::string& text) {
    const auto parts = split(text, ':');
    if (parts.size() != 4) {
        throw UsageError("--note: '" + text + "' is not NOTE:VEL:START_S:LEN_S");
    }
    NoteSpec note{};
    note.note = parseInteger(parts[0], "--note note");
    note.velocity = parseInteger(parts[1], "--note velocity");
    note.startSeconds = parseNumber(parts[2], "--note start");
    note.lengthSeconds = parseNumber(parts[3], "--note length");
    // notesToEvents narrows the note and velocity to one byte each without checking again, so
    // their ranges have to be settled here.
    if (note.note < 0 || note.note > 127) {
        throw UsageError("--note: note " + parts[0] + " is outside 0 .. 127");
    }
    // Velocity 0 is refused because a note-on carrying it counts as a note-off (see isNoteOff).
    if (note.velocity < 1 || note.velocity > 127) {
        throw UsageError("--note: velocity " + parts[1] + " is outside 1 .. 127");
    }
    if (note.startSeconds < 0.0) {
        throw UsageError("--note: start " + parts[2] + " is negative");
    }
    if (note.lengthSeconds <= 0.0) {
        throw UsageError("--note: length " + parts[3] + " is not above 0");
    }
    return note;
}

ClickSpec parseClickSpec(const std::string& text) {
    const auto at = split(text, '@');
    // split returns at least one part, so at[0] exists even before the sizes are checked.
    const auto point = split(at[0], ':');
    if (at.size() > 2 || point.size() != 2) {
        throw UsageError("--editor-click: '" + text + "' is not X:Y[@SECONDS]");
    }
    ClickSpec click{};
    click.x = parseInteger(point[0], "--editor-click x");
    click.y = parseInteger(point[1], "--editor-click y");
    click.atSeconds = at.size() == 2 ? parseNumber(at[1], "--editor-click time") : 0.0;
    if (click.x < 0 || click.y < 0 || click.x > 4096 || click.y > 4096) {
        throw UsageError("--editor-click: " + at[0] + " is outside the window");
    }
    // at[1] is read only when a time was given, since the default of 0 is not negative.
    if (click.atSeconds < 0.0) {
        throw UsageError("--editor-click: time " + at[1] + " is negative");
    }
    return click;
}

// A single-valued option given twice keeps its last value, while --note, --param and
// --editor-click collect theirs in the order given.
HostOptions parseHostOptions(const std::vector<std::string>& args) {
    HostOptions options;
    std::size_t i = 0;
    // Moves the loop's own index onto the value, so the loop does not read it again as an option
    // and args[i] can quote it in later messages. The next word is taken whatever it looks like:
    // '--program -1' gets as far as the check for negatives.
    auto value = [&](const std::string& flag) -> const std::string& {
        if (i + 1 >= args.size()) {
            throw UsageError(flag + " needs a value");
        }
        return args[++i];
    };
    for (; i < args.size(); ++i) {
        // Refers to the flag's own element, so it still names the flag after value() has moved i.
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            // Parsing goes on, so a bad word after --help still throws.
            options.help = true;
        } else if (arg == "-o" || arg == "--output") {
            options.output = value(arg);
            options.outputGiven = true;
        } else if (arg == "--rate") {
            options.rate = parseInRange(value(arg), arg, kMinRate, kMaxRate);
            // '--rate 44100' equals the default, so this flag is what tells a chosen rate from
            // none.
            options.rateGiven = true;
        } else if (arg == "--block") {
            options.block = parseInteger(value(arg), arg);
            if (options.block < 1 || options.block > 65536) {
                throw UsageError("--block: " + args[i] + " is outside 1 .. 65536");
            }
        } else if (arg == "--seconds") {
            options.seconds = parseInRange(value(arg), arg, 0.0, kMaxSeconds);
            options.secondsGiven = true;
        } else if (arg == "--tempo") {
            options.tempo = parseInRange(value(arg), arg, 1.0, 999.0);
        } else if (arg == "--note") {
            options.notes.push_back(parseNoteSpec(value(arg)));
        } else if (arg == "--midi") {
            options.midiFile = value(arg);
        } else if (arg == "--input") {
            options.inputFile = value(arg);
        } else if (arg == "--param") {
            options.params.push_back(parseParamSpec(value(arg)));
        } else if (arg == "--program") {
            options.program = parseInteger(value(arg), arg);
            if (options.program < 0) throw UsageError("--program: " + args[i] + " is negative");
        } else if (arg == "--chunk-in") {
            options.chunkIn = value(arg);
        } else if (arg == "--chunk-out") {
            options.chunkOut = value(arg);
        } else if (arg == "--list-params") {
            options.listParams = true;
        } else if (arg == "--info") {
            options.info = true;
        } else if (arg == "--bench") {
            options.bench = true;
        } else if (arg == "--editor") {
            options.editor.open = true;
        } else if (arg == "--editor-seconds") {
            // The --editor-... options each open the editor without needing --editor as well.
            options.editor.open = true;
            options.editor.seconds = parseInRange(value(arg), arg, 0.0, kMaxSeconds);
        } else if (arg == "--editor-opens") {
            options.editor.open = true;
            options.editor.opens = parseInteger(value(arg), arg);
            if (options.editor.opens < 1 || options.editor.opens > 10000) {
                throw UsageError("--editor-opens: " + args[i] + " is outside 1 .. 10000");
            }
        } else if (arg == "--editor-automate") {
            options.editor.open = true;
            options.editor.automate = true;
        } else if (arg == "--editor-click") {
            options.editor.open = true;
            options.editor.clicks.push_back(parseClickSpec(value(arg)));
        } else if (arg == "--editor-png") {
            options.editor.open = true;
            options.editor.png = value(arg);
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone '-' is too short to count as an option and is taken as the plug-in.
            throw UsageError("unknown option '" + arg + "'");
        } else if (options.plugin.empty()) {
            options.plugin = arg;
        } else {
            throw UsageError("more than one plug-in given ('" + options.plugin + "' and '" + arg + "')");
        }
    }
    // Help needs no plug-in. An empty word does not count as one, since emptiness is the mark for
    // none given.
    if (!options.help && options.plugin.empty()) {
        throw UsageError("no plug-in given");
    }
    return options;
}

// The defaults quoted here repeat the initial values in HostOptions, so both have to change
// together. The text is a string literal: it lasts as long as the program and is not the caller's
// to free.
const char* hostUsage() {
    return "usage: ostinar-host PLUGIN.so [-o OUT.wav] [--rate HZ] [--block N] [--seconds S] [--tempo BPM]\n"
           "                    [--note NOTE:VEL:START_S:LEN_S]... [--midi FILE.mid] [--input IN.wav]\n"
           "                    [--param ID=VALUE]... [--program N] [--chunk-in FILE] [--chunk-out FILE]\n"
           "                    [--list-params] [--info] [--bench]\n"
           "                    [--editor] [--editor-seconds S] [--editor-opens N] [--editor-automate]\n"
           "                    [--editor-click X:Y[@S]]... [--editor-png FILE]\n"
           "\n"
           "Loads a VST 2.4 plug-in, plays notes and MIDI into it and writes its output as a\n"
           "stereo 32-bit float WAV (default out.wav).\n"
           "  --rate HZ        sample rate (default 44100, or the input WAV's rate)\n"
           "  --block N        host block size in frames (default 512)\n"
           "  --seconds S      length (default: 2 s, longer to cover the notes, MIDI file and input)\n"
           "  --tempo BPM      tempo reported to the plug-in (default 120)\n"
           "  --note ...       note number, velocity 1..127, start and length in seconds\n"
           "  --midi FILE      plays a standard MIDI file\n"
           "  --input IN.wav   feeds the WAV to the plug-in's first two inputs\n"
           "  --param ID=V     sets a parameter (value as the plug-in takes it) before rendering\n"
           "  --program N      chooses program N (from 0) after --chunk-in, before the parameters:\n"
           "                   the plug-in's own, or a MIDI program change at the first frame\n"
           "  --chunk-in FILE  restores the plug-in's state right after opening\n"
           "  --chunk-out FILE writes the plug-in's state after rendering\n"
           "  --list-params    prints id, name, display text and label of every parameter\n"
           "  --info           prints the plug-in's identity, counts, flags and capabilities\n"
           "  --bench          renders without writing; last line 'realtime-factor: X'\n"
           "  --editor         opens the plug-in's editor in an X window (DISPLAY) after the\n"
           "                   parameters, idles it every 30 ms, closes it; prints its rectangle,\n"
           "                   the ms to its first painted frame and its share of a core\n"
           "  --editor-seconds S   how long each opening is idled (default 1)\n"
           "  --editor-opens N     opens and closes the editor N times\n"
           "  --editor-automate    a second thread changes parameters while the editor is used\n"
           "  --editor-click X:Y@S clicks the window at X, Y (window pixels) S seconds after its first "
           "frame\n"
           "  --editor-png FILE    the window's pixels as PNG, grabbed before the last close\n"
           "With --info, --list-params or the editor options alone nothing is rendered.\n";
}

}  // namespace ostinar::host
