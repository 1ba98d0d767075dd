// Start-up state: the one-time import of the old-style MIDI template into a
// control-map configuration, once per preferences file.
//
// The template "save\controlMidi" holds lines of an internal parameter name and
// a controller id (0..127 a MIDI controller, 128..16511 an NRPN + 128, -1 none).
// The preference "configimported" is set once the import is done: when there
// is no template to import, or once the imported configuration is on disk.
// A start cut short before that (a kill, a full disk), or a template that is
// there but cannot be opened now, leaves it unset, so a later start imports
// again. A configuration of the imported name that is there already is an
// import done before (by a start that ended before its flag was kept, or by
// another process starting at the same time): the ties the user learned into
// it since are never emptied by a second import. The reader takes what it
// can from a damaged template (lines it cannot use are skipped) and that is
// the import: it is not tried again. The template itself is never written.

#include <stdexcept>
#include <string>

#include "controlmap/configuration_name.h"
#include "controlmap/control_map_state.h"
#include "plugin/ostinar.h"
#include "plugin/params/internal_names.h"
#include "presets/file_io.h"
#include "presets/preferences.h"
#include "presets/preset_store_settings.h"

namespace ostinar {

namespace {

constexpr const char* kImportedConfigurationName = "Imported old-style MIDI template";

bool importedConfigurationIsOnDisk(const ControlMapRepository& repository, const juce::String& name) {
    const juce::File folder = repository.getFolder();
    return folder != juce::File() && folder.getChildFile(name + kConfigurationFileExtension).existsAsFile();
}

}  // namespace

int COstinar::loadSession() {
    controllerTable.fill(-1);
    jucePreferencesManagerImplementation* preferences = getPreferences();
    if (!preferences) return 0;
    if (preferences->getBoolValue(kConfigImportedPreference, false)) return 0;
    if (importMidiTemplate()) preferences->setValue(kConfigImportedPreference, true);
    return 0;
}

bool COstinar::importMidiTemplate() {
    std::unique_ptr<CCPFileIO> file = openMidiTemplateForRead();
    if (!file) {
        if (midiTemplateIsAbsent()) return true;
        juce::Logger::writeToLog(
            "Cannot import the old-style MIDI template: it cannot be opened; a later start tries again");
        return false;
    }
    ControlMapState& maps = controlMaps().state();
    const juce::String name(kImportedConfigurationName);
    try {
        maps.createConfiguration(name);
    } catch (const ControlMapAlreadyExists&) {
        file->close();
        return true;
    } catch (const std::runtime_error& e) {
        juce::Logger::writeToLog("Cannot import the old-style MIDI template: " + juce::String(e.what()));
        file->close();
        return false;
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
    // The repository logs why when the file cannot be written; a file that
    // another process's import wrote first is that import, done.
    return maps.repository().saveToDisk(name) || importedConfigurationIsOnDisk(maps.repository(), name);
}

}  // namespace ostinar
