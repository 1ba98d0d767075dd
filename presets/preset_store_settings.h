#pragma once
#include "platform/four_char_code.h"

// The preset library's settings record: folder names, file names and texts
// that the store, the file layer, the bank files and the markers share. It is
// a plain value: copies are independent, and a copy taken before the plug-in
// fills in its own fields keeps those fields empty.

#include <cstdint>
#include <string>
#include <utility>

namespace ostinar {

// The values the plug-in puts into its record right after constructing it.
inline constexpr const char* kPluginRegistryKey = "Software\\Corvane\\Ostinar";
inline constexpr std::uint32_t kPluginFirstCode = fourCharCode("Atos");
inline constexpr std::uint32_t kPluginSecondCode = fourCharCode("Mkvb");
inline constexpr const char* kPluginFileExtension = ".kvb";
inline constexpr const char* kPluginChooserFilter = "Ostinar Preset File (*.kvb)|*.kvb||";
inline constexpr std::uint32_t kPluginPrefCode = fourCharCode("pref");

class PresetStoreSettings {
public:
    PresetStoreSettings(std::string productName, std::string headerString);

    // The plug-in's own part, empty (texts) or 0 (codes) until it sets them.
    void setRegistryKey(std::string key) { registryKey_ = std::move(key); }
    void setCodes(std::uint32_t first, std::uint32_t second, std::uint32_t third = 0);
    void setFileExtension(std::string extension) { fileExtension_ = std::move(extension); }
    void setChooserFilter(std::string filter) { chooserFilter_ = std::move(filter); }
    void setPrefCode(std::uint32_t code) { prefCode_ = code; }

    std::string registryKey() const { return registryKey_; }
    std::uint32_t firstCode() const { return codes_[0]; }
    std::uint32_t secondCode() const { return codes_[1]; }
    std::uint32_t thirdCode() const { return thirdCode_; }
    std::string productName() const { return productName_; }
    std::string getFileExtension() const { return fileExtension_; }
    std::string chooserFilter() const { return chooserFilter_; }
    std::string rootFolder() const { return rootFolder_; }
    std::string defaultName() const { return defaultName_; }
    std::string midiTemplatePath() const { return midiTemplatePath_; }
    std::string controlFolderName() const { return controlFolderName_; }
    std::string separator() const { return separator_; }
    std::string cacheFileName() const { return cacheFileName_; }
    std::string sessionFileName() const { return sessionFileName_; }
    std::string runningPrefix() const { return runningPrefix_; }
    std::string modifiedPrefix() const { return modifiedPrefix_; }
    std::string headerString() const { return headerString_; }
    std::uint32_t prefCode() const { return prefCode_; }

private:
    std::string registryKey_;
    std::uint32_t codes_[2] = {0, 0};
    std::uint32_t thirdCode_ = 0;
    std::string productName_;
    std::string fileExtension_;
    std::string chooserFilter_;
    std::string rootFolder_;
    std::string defaultName_;
    std::string midiTemplatePath_;
    std::string controlFolderName_;
    std::string separator_;
    std::string cacheFileName_;
    std::string sessionFileName_;
    std::string runningPrefix_;
    std::string modifiedPrefix_;
    std::string headerString_;
    std::uint32_t prefCode_ = 0;
};

}  // namespace ostinar
