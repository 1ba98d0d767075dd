// Bank export: a bank's folders read into a temporary Bank and written as a
// bank file of chunk records:
//
//   <header tag> "0000", BANK name, NBSB count,
//   then per sub-bank SBNK name, NBPR count,
//   then per preset PRST name, NBPA count, and a PARA name, PARV value pair
//   per parameter.
//
// Names and values are the words the library's own files read back as, and
// counts are "%.2d" text. The writer stops at the first record that cannot
// be written, so a full disk or an oversized text never passes as success.

#include "presets/bank.h"
#include "presets/file_io.h"
#include "presets/library_paths.h"
#include "presets/preset_store_settings.h"

#include <cstdio>
#include <optional>

namespace ostinar {

namespace {

constexpr std::string_view kHeaderLineWord = "Nom";

}  // namespace

int Bank::exportFromFolder(CCPFileIO* out, int type, const std::string& root, int bankNumber,
                           int subBankNumber, int presetNumber) {
    if (type != kExportBank && type != kExportSubBank && type != kExportPreset) return kFileOk;
    const std::string bankFolder =
        joinLibraryPath(*settings_, root, numberedFolderName(kBankFolderPrefix, bankNumber));
    if (const int attached = chunks_.attach(out); attached != kFileOk) return attached;
    if (const int read = readFromFolder(bankFolder, type, subBankNumber, presetNumber); read != kFileOk)
        return read;
    return writeBankFile();
}

int Bank::readFromFolder(const std::string& bankFolder, int type, int subBankNumber, int presetNumber) {
    std::string name;
    if (readNameFile(settings_, joinLibraryPath(*settings_, bankFolder, kBankNameFileName), name) != kFileOk)
        return kFileCannotOpen;
    name_ = name;
    const std::optional<int> onlyPreset =
        type == kExportPreset ? std::optional<int>(presetNumber) : std::nullopt;
    const auto readSubBank = [&](int s) {
        auto subBank = std::make_shared<SubBank>(settings_);
        const int read = readSubBankFromFolder(*subBank, bankFolder, s, onlyPreset);
        if (read == kFileOk) addSubBank(std::move(subBank), bankFolder, false);
        return read;
    };
    if (type != kExportBank) return readSubBank(subBankNumber);
    const int count = countSubBankFolders(settings_, bankFolder);
    for (int s = 0; s < count; ++s)
        if (const int read = readSubBank(s); read != kFileOk) return read;
    return kFileOk;
}

int Bank::readSubBankFromFolder(SubBank& subBank, const std::string& bankFolder, int s,
                                std::optional<int> onlyPreset) {
    const std::string nameFile =
        joinLibraryPath(*settings_, subBankFolderPath(*settings_, bankFolder, s), kSubBankNameFileName);
    std::string name;
    if (readNameFile(settings_, nameFile, name) != kFileOk) return kFileCannotOpen;
    subBank.setName(name.c_str());
    const auto readPreset = [&](int p) {
        auto preset = std::make_shared<Preset>();
        const int read = readPresetFromFolder(*preset, bankFolder, s, p);
        if (read == kFileOk) subBank.addPreset(std::move(preset), bankFolder, s, false);
        return read;
    };
    if (onlyPreset) return readPreset(*onlyPreset);
    const int count = countPresetFolders(settings_, bankFolder, s);
    for (int p = 0; p < count; ++p)
        if (const int read = readPreset(p); read != kFileOk) return read;
    return kFileOk;
}

// The preset's name and its parameter file as name and value word pairs: the
// three header lines (first word "Nom") and "#" comments are skipped, each
// "@ATTR" line gives a parameter "@ATTR" whose value is "name=value".
int Bank::readPresetFromFolder(Preset& preset, const std::string& bankFolder, int s, int p) {
    const std::string folder = presetFolderPath(*settings_, bankFolder, s, p);
    std::string name;
    if (readNameFile(settings_, joinLibraryPath(*settings_, folder, kPresetNameFileName), name) != kFileOk)
        return kFileCannotOpen;
    preset.setName(name.c_str());

    auto file = createFileIO(settings_);
    const std::string parameters = joinLibraryPath(*settings_, folder, kPresetParameterFileName);
    if (file->open(parameters.c_str(), "rb") != kFileOk) return kFileCannotOpen;
    char line[kWordBufferSize];
    std::string key;
    std::string value;
    while (file->readWordText(key) == kFileOk) {
        if (key == kHeaderLineWord || key.starts_with('#')) {
            if (file->skipLine(int(sizeof line), line) != kFileOk) break;
            continue;
        }
        if (file->readWordText(value) != kFileOk) break;
        PresetParameter parameter;
        parameter.setName(key.c_str());
        parameter.setValue(value.c_str());
        preset.addParameter(std::move(parameter));
    }
    file->close();
    return kFileOk;
}

int Bank::writeRecord(const char* tag, std::string_view data) {
    chunks_.setTag(tag);
    if (const int set = chunks_.setData(data.data(), data.size()); set != kFileOk) return set;
    return chunks_.writeRecord();
}

int Bank::writeCountRecord(const char* tag, int count) {
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%.2d", count);
    return writeRecord(tag, std::string_view(text, std::size_t(length)));
}

int Bank::writeBankFile() {
    const std::string headerTag = settings_->headerString();
    int result = writeRecord(headerTag.c_str(), std::string_view(header_.data(), header_.size()));
    if (result == kFileOk) result = writeRecord("BANK", name_);
    if (result == kFileOk) result = writeCountRecord("NBSB", subBankCount());
    for (int s = 0; result == kFileOk && s < subBankCount(); ++s) {
        const std::shared_ptr<SubBank> subBank = subBankAt(s);
        result = writeRecord("SBNK", subBank->name());
        if (result == kFileOk) result = writeCountRecord("NBPR", subBank->presetCount());
        for (int p = 0; result == kFileOk && p < subBank->presetCount(); ++p) {
            const std::shared_ptr<Preset> preset = subBank->presetAt(p);
            result = writeRecord("PRST", preset->name());
            if (result == kFileOk) result = writeCountRecord("NBPA", preset->parameterCount());
            for (int k = 0; result == kFileOk && k < preset->parameterCount(); ++k) {
                const PresetParameter* parameter = preset->parameterAt(k);
                result = writeRecord("PARA", parameter->name());
                if (result == kFileOk) result = writeRecord("PARV", parameter->value());
            }
            chunks_.flush();
        }
    }
    return result;
}

}  // namespace ostinar
