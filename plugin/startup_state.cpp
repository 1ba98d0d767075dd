// Start-up state: the one-time import of the old-style MIDI template into a
// control-map configuration, once per preferences file.
//
// The template "save\controlMidi" holds lines of an internal parameter name and
// a controller id (0..127 a MIDI controller, 128..16511 an NRPN + 128, -1 none).
// The preference "configimported" is set before the file is looked at, so the
// import is attempted once whether or not a template exists.

#include <string>

#include "controlmap/control_map_state.h"
#include "plugin/ostinar.h"
#include "plugin/params/internal_names.h"
#include "presets/file_io.h"
#include "presets/preferences.h"
#include "presets/preset_store_settings.h"

namespace ostinar {

namespace {

constexpr const char* kImportedConfigurationName = "Imported old-style MIDI template";

}  // namespace

int COstinar::loadSession() {
    controllerTable.fill(-1);
    jucePreferencesManagerImplementation* preferences = getPreferences();
    if (!preferences) return 0;
    if (preferences->getBoolValue(kConfigImportedPreference, false)) return 0;
    preferences->setValue(kConfigImportedPreference, true);
    importMidiTemplate();
    return 0;
}

void COstinar::importMidiTemplate() {
    std::unique_ptr<CCPFileIO> file = openMidiTemplateForRead();
    if (!file) return;
    ControlMapState& maps = controlMaps().state();
    const juce::String name(kImportedConfigurationName);
    try {
        maps.createConfiguration(name);
    } catch (const ControlMapAlreadyExists&) {
        // The import owns this configuration: it is taken again and emptied.
        maps.selectConfiguration(name);
        maps.clearCurrentConfiguration();
    }
    std::string word;
    for (;;) {
        if (file->readWordText(word) != kFileOk) break;
        ParameterId id = -1;
        lookUpInternalName(word, id);
        int controller = 0;
        if (file->readLineAsInt(&controller) != kFileOk) break;
        // Names of no stored parameter and controller ids that are none (every
        // negative one included) are skipped.
        if (!isStoredParameter(id) ||
            static_cast<uint32_t>(controller) > static_cast<uint32_t>(kLastControllerId))
            continue;
        maps.assign(controller < kFirstNrpnId ? kControllerTypeCc : kControllerTypeNrpn, controller, id);
    }
    maps.saveCurrentConfiguration();
    file->close();
}

}  // namespace ostinar
