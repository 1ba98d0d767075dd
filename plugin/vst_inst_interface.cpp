#include "plugin/vst_inst_interface.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include <juce_core/juce_core.h>

#include "gui/toolkit/juce_gui_setup.h"
#include "plugin/params/constants.h"
#include "presets/data_folder.h"
#include "presets/file_io.h"
#include "presets/preferences.h"
#include "presets/preset_store_settings.h"

namespace ostinar {

namespace {

// Guards the instance count, so that the first and the last instance are
// told apart whatever threads build and destroy them.
std::mutex& instanceLock() {
    static std::mutex lock;
    return lock;
}

int liveInstances = 0;  // under instanceLock

}  // namespace

// ---- VstInstInterface ----

VstInstInterface::VstInstInterface() {
    settings->setRegistryKey(kPluginRegistryKey);
    settings->setCodes(kPluginFirstCode, kPluginSecondCode, 0);
    settings->setFileExtension(kPluginFileExtension);
    settings->setChooserFilter(kPluginChooserFilter);
    settings->setPrefCode(kPluginPrefCode);
    dataFolder = findDataFolder(productName, settings->registryKey());
    std::filesystem::path controlFolder;
    if (!dataFolder.empty()) {
        // Made here: the control maps only take a folder that exists, and
        // without one every configuration made in this session is lost at exit.
        controlFolder = dataFolder / settings->controlFolderName();
        std::error_code error;
        std::filesystem::create_directories(controlFolder, error);
        if (error)
            juce::Logger::writeToLog(
                "Cannot make the control folder " + juce::String(controlFolder.string()) + " (" +
                juce::String(error.message()) + "): the control maps of this session are not saved");
    }
    controlMap = createControlMapAccess(controlFolder, this);
    std::lock_guard<std::mutex> guard(instanceLock());
    if (liveInstances == 0) {
        // The first instance starts JUCE's GUI support and the dialogs' look
        // (nothing on the desktop: this may not be the GUI thread).
        initJuceGui();
        // The first instance reads the preferences file into the shared store.
        if (jucePreferencesManagerImplementation* preferences = getPreferences()) {
            if (preferences->getFile() == juce::File())
                preferences->loadFromFile(preferencesFileInDataFolder());
        }
    }
    ++liveInstances;
}

VstInstInterface::~VstInstInterface() {
    std::lock_guard<std::mutex> guard(instanceLock());
    --liveInstances;
    // The last instance saves and releases the preferences, then stops the
    // GUI support with any dialog window left open.
    if (liveInstances == 0) {
        destroyPreferences();
        shutdownJuceGui();
    }
}

int VstInstInterface::instanceCount() {
    std::lock_guard<std::mutex> guard(instanceLock());
    return liveInstances;
}

bool VstInstInterface::isAlreadyImported(const char* bankName) { return isBankNameTaken(bankName); }

bool VstInstInterface::importBank(CCPFileIO* file) { return VstInstPresetInterface::importBank(file) >= 0; }

void VstInstInterface::autoloadFolder(std::string& out) {
    auto file = createFileIO(settings.get());
    std::string path;
    file->dataFolderPath(path);
    out = path.empty() ? std::string() : path + settings->separator() + "autoload";
}

}  // namespace ostinar
