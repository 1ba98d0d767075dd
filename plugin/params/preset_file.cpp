#include "plugin/params/preset_file.h"

#include <array>

#include "engine/jack_names.h"
#include "plugin/params/value_range.h"
#include "plugin/params/value_scrambler.h"
#include "presets/number_text.h"

namespace ostinar {
namespace {

constexpr std::string_view kBankLine = "Nom du fichier      : ";
constexpr std::string_view kSubBankLine = "Nom de la banque    : ";
constexpr std::string_view kPresetLine = "Nom de l'instrument : ";
constexpr std::string_view kAttributeWord = "@ATTR";
constexpr std::string_view kHeaderWord = "Nom";

int writeLine(CCPFileIO& file, const std::string& line) { return file.write(line.data(), line.size(), 1); }

std::string keyLine(std::string_view key, std::string_view value) {
    std::string line;
    line.reserve(key.size() + value.size() + 2);
    line.append(key).append(" ").append(value).append("\n");
    return line;
}

// The lines of one id, empty for an id without a name.
std::vector<std::string> parameterLines(const ProgramRecord& record, ParameterId id,
                                        const CableConnections& cables) {
    const InternalNameEntry entry = internalNameEntry(record, id, cables);
    if (entry.name.empty()) return {};
    if (entry.isCable) return {keyLine(entry.name, entry.valueText)};
    // Written as a reader would hold it, so every written file reads back as
    // the same numbers, each within its range.
    const float value = heldParameterValue(id, entry.value);
    if (!isScrambledParameter(id)) return {keyLine(entry.name, formatExponent3(double(value)))};
    std::vector<std::string> lines;
    for (uint32_t word : PresetValueScrambler::instance().scramble(value))
        lines.push_back(keyLine(entry.name, std::to_string(word)));
    return lines;
}

enum class ScrambledRead { Value, Skip, End };

// The value after a scrambled id's key: a decimal number when the word holds a
// point (bank files and hand-written files), else the first of four integer
// lines whose repeated keys are not compared. A group with an integer line
// cut short is dropped; the parse goes on with the next line.
ScrambledRead readScrambledValue(CCPFileIO& file, float& value) {
    std::string word;
    if (file.readWordText(word) != kFileOk) return ScrambledRead::End;
    if (word.find('.') != std::string::npos) {
        if (!parseDecimalFloat(word, value)) value = 0.0f;
        return ScrambledRead::Value;
    }
    std::array<int32_t, 4> words{};
    int first = 0;
    words[0] = parseLeadingInt(word, first) ? first : 0;
    bool complete = true;
    for (size_t k = 1; k < words.size(); ++k) {
        if (file.readWordText(word) != kFileOk) return ScrambledRead::End;
        int number = 0;
        if (file.readLineAsInt(&number) != kFileOk) complete = false;
        words[k] = number;
    }
    if (!complete) return ScrambledRead::Skip;
    // The four integers can spell any bit pattern: a NaN or an infinity is held
    // to the key's default as it is stored, like any value out of range.
    value = PresetValueScrambler::instance().unscramble(words);
    return ScrambledRead::Value;
}

}  // namespace

std::string presetHeaderText(std::string_view name) {
    std::string text(name);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return text;
}

int writePresetParameterFile(CCPFileIO& file, const PresetFileHeader& header, const ProgramRecord& record,
                             const CableConnections& cables) {
    std::vector<std::string> lines;
    lines.push_back(std::string(kBankLine) + presetHeaderText(header.bankName) + "\n");
    lines.push_back(std::string(kSubBankLine) + presetHeaderText(header.subBankName) + "\n");
    lines.push_back(std::string(kPresetLine) + presetHeaderText(header.presetName) + "\n");
    for (const PresetAttributeText& attribute : header.attributes)
        lines.push_back(keyLine(kAttributeWord, presetAttributeText(attribute.name) + "=" +
                                                    presetAttributeText(attribute.value)));
    for (const std::string& line : lines)
        if (const int result = writeLine(file, line); result != kFileOk) return result;

    for (ParameterId id = 0; id < kStoredParameterCount; ++id)
        for (const std::string& line : parameterLines(record, id, cables))
            if (const int result = writeLine(file, line); result != kFileOk) return result;
    return kFileOk;
}

int savePresetParameterFile(CCPFileIO& file, const char* relativePath, const PresetFileHeader& header,
                            const ProgramRecord& record, const CableConnections& cables) {
    if (file.open(relativePath, "w") != kFileOk) return kFileCannotOpen;
    const int written = writePresetParameterFile(file, header, record, cables);
    const int closed = file.close();
    return written != kFileOk ? written : closed;
}

int readPresetParameterFile(CCPFileIO& file, ProgramRecord& record, PresetAttributeSink* attributes) {
    std::string key;
    std::string word;
    char lineBuffer[kWordBufferSize] = {};  // skipLine only checks that it is given one
    bool header = true;
    int stored = 0;

    const int first = file.readWordText(key);
    if (first == kFileOpFailed) return kFileOpFailed;
    for (int result = first; result == kFileOk; result = file.readWordText(key)) {
        // Header mode: skip the name lines and comments, hand attributes over. The
        // first other word ends it for good and is the first key. A skip that
        // fails, or an "@ATTR" with nobody to take it, hands the word on as a key.
        while (header) {
            if (key == kHeaderWord || key.starts_with('#')) {
                if (file.skipLine(int(sizeof lineBuffer), lineBuffer) != kFileOk) break;
                if (file.readWordText(key) != kFileOk) return stored;
            } else if (key == kAttributeWord && attributes) {
                if (file.readWordText(key) != kFileOk) return stored;
                if (attributes->addAttributeLine(key) != 0) {
                    header = false;
                    break;
                }
                if (file.readWordText(key) != kFileOk) return stored;
            } else {
                if (key != kAttributeWord) header = false;
                break;
            }
        }

        ParameterId id = -1;
        float value = 0.0f;
        if (lookUpInternalName(key, id) >= 0) {
            if (file.readWordText(word) != kFileOk) break;
            value = float(outputJackFromName(word));
        } else if (isScrambledParameter(id)) {
            const ScrambledRead read = readScrambledValue(file, value);
            if (read == ScrambledRead::End) break;
            if (read == ScrambledRead::Skip) continue;
        } else if (file.readFloat(&value) != kFileOk) {
            break;
        }
        if (record.storeByInternalName(key, value)) ++stored;
    }
    return stored;
}

int loadOpenedPresetParameterFile(CCPFileIO& file, ProgramRecord& record, const PresetLoadOptions& options) {
    if (!options.keepCurrentSound) {
        loadDefaultPatch(record, options.clearRackSlot);
        readPresetParameterFile(file, record, options.attributes);
    }
    file.close();
    return kFileOk;
}

int loadPresetParameterFile(CCPFileIO& file, const char* relativePath, ProgramRecord& record,
                            const PresetLoadOptions& options) {
    if (file.open(relativePath, "r") != kFileOk) return kFileCannotOpen;
    return loadOpenedPresetParameterFile(file, record, options);
}

}  // namespace ostinar
