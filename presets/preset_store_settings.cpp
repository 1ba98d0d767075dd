#include "presets/preset_store_settings.h"

#include <utility>

namespace ostinar {

PresetStoreSettings::PresetStoreSettings(std::string productName, std::string headerString)
    : productName_(std::move(productName)),
      rootFolder_("save"),
      defaultName_("defaut"),
      midiTemplatePath_("save\\controlMidi"),
      controlFolderName_("control"),
      separator_("\\"),
      cacheFileName_("kvbt.dat"),
      sessionFileName_("session.dat"),
      runningPrefix_("running"),
      modifiedPrefix_("modified"),
      headerString_(std::move(headerString)) {}

void PresetStoreSettings::setCodes(std::uint32_t first, std::uint32_t second, std::uint32_t third) {
    codes_[0] = first;
    codes_[1] = second;
    thirdCode_ = third;
}

}  // namespace ostinar
