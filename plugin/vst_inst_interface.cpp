#include "plugin/vst_inst_interface.h"

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "gui/toolkit/juce_gui_setup.h"
#include "plugin/params/constants.h"
#include "presets/data_folder.h"
#include "presets/file_io.h"
#include "presets/preferences.h"
#include "presets/preset_store_settings.h"

namespace ostinar {

namespace {

// Guards the instance count and the shared library together, so that an
// instance being built never joins a library the last instance is releasing.
std::mutex& instanceLock() {
    static std::mutex lock;
    return lock;
}

int liveInstances = 0;                       // under instanceLock
std::weak_ptr<PresetLibrary> sharedLibrary;  // under presetStoreMutex

std::shared_ptr<PresetLibrary> joinSharedLibrary(const PresetStoreSettings& settings) {
    std::lock_guard<std::mutex> guard(presetStoreMutex());
    std::shared_ptr<PresetLibrary> library = sharedLibrary.lock();
    if (!library) {
        library = createPresetLibrary(settings);
        sharedLibrary = library;
    }
    return library;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// ---- VstInstPresetInterface ----

VstInstPresetInterface::VstInstPresetInterface()
    : settings(std::make_unique<PresetStoreSettings>(productName, fileTagWord)) {}

VstInstPresetInterface::~VstInstPresetInterface() = default;

int VstInstPresetInterface::bankCountWithAll() const { return library ? library->bankCountWithAll() : 0; }

int VstInstPresetInterface::subBankCountOf(int bank) const {
    return library ? library->subBankCountOf(bank) : 0;
}

int VstInstPresetInterface::presetCountOf(int bank, int subBank) const {
    return library ? library->presetCountOf(bank, subBank) : -1;
}

std::string VstInstPresetInterface::presetNameOf(int bank, int subBank, int preset) const {
    return library ? library->presetNameOf(bank, subBank, preset) : "Error";
}

bool VstInstPresetInterface::isBankNameTaken(const char* name) const {
    return library && name && library->isBankNameTaken(name);
}

int VstInstPresetInterface::importBank(CCPFileIO* file) {
    return library && file ? library->importBank(*file) : kFileOpFailed;
}

// ---- IAutoloaderSupport ----

void IAutoloaderSupport::autoload(const PresetStoreSettings& settings) {
    std::string folder;
    autoloadFolder(folder);
    auto file = createFileIO(&settings);
    std::string dataPath;
    if (folder.empty() || file->dataFolderPath(dataPath) != 0) return;
    // The file layer takes paths relative to the data folder.
    const std::string relative = "autoload";
    const int found = file->countFiles(relative.c_str());
    if (found <= 0) return;
    std::vector<std::vector<char>> storage(static_cast<std::size_t>(found), std::vector<char>(kListNameSize));
    std::vector<char*> names;
    for (auto& s : storage) names.push_back(s.data());
    const int listed = std::min(found, file->listFiles(relative.c_str(), found, names.data()));
    const std::string extension = settings.getFileExtension();
    for (int i = 0; i < listed; ++i) {
        const std::string name = names[static_cast<std::size_t>(i)];
        if (extension.empty() || !endsWith(name, extension)) continue;
        const std::string bankName = name.substr(0, name.size() - extension.size());
        if (isAlreadyImported(bankName.c_str())) continue;
        auto bankFile = createFileIO(&settings);
        if (bankFile->open((relative + settings.separator() + name).c_str(), "rb") != 0) continue;
        importBank(bankFile.get());
        bankFile->close();
    }
}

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
        std::error_code ignored;
        std::filesystem::create_directories(controlFolder, ignored);
    }
    controlMap = createControlMapAccess(controlFolder, this);
    std::lock_guard<std::mutex> guard(instanceLock());
    library = joinSharedLibrary(*settings);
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
    // The last instance's reference is the last one: the library goes with it.
    {
        std::lock_guard<std::mutex> storeGuard(presetStoreMutex());
        library.reset();
    }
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
