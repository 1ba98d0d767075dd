/*
 * Opens the system's file windows for export and import, and makes the choosers through a factory
 * that can be replaced. Both kinds of request end in launch, which keeps the juce::FileChooser in
 * a member, opens it asynchronously and turns its result into the caller's Answer.
 * makePresetFileChooser reads the factory at each call, so setting another one affects only the
 * choosers made afterwards.
 */
#include "gui/editor/preset_file_chooser.h"

#include <atomic>

#include <juce_gui_basics/juce_gui_basics.h>

#include "presets/file_dialogs.h"

namespace ostinar {

namespace {

// The system's file windows through JUCE, opened asynchronously. Destroying
// the object dismisses a window still open, and its answer never comes.
class JuceFileChooser final : public PresetFileChooser {
public:
    explicit JuceFileChooser(juce::Component* window) : over(window) {}

    void chooseExportFile(const std::string& defaultName, const std::string& extension,
                          Answer answer) override {
        const juce::File start = juce::File(dialogStartFolder()).getChildFile(juce::String(defaultName));
        launch(kExportChooserTitle, start, "*" + extension,
               juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                   juce::FileBrowserComponent::warnAboutOverwriting,
               extension, std::move(answer));
    }
    void chooseImportFile(const std::string& extension, Answer answer) override {
        // The empty extension tells launch to hand the picked path on as it is.
        launch(kImportChooserTitle, juce::File(dialogStartFolder()), importChooserPatterns(extension),
               juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, {},
               std::move(answer));
    }

private:
    void launch(const char* title, const juce::File& start, const std::string& patterns, int flags,
                const std::string& forcedExtension, Answer answer) {
        // launchAsync returns before the user has answered, so the chooser has to live on in a
        // member. A second launch replaces the first chooser, and with it goes any window that one
        // still had open.
        chooser = std::make_unique<juce::FileChooser>(title, start, juce::String(patterns));
        chooser->launchAsync(flags,
                             [answer = std::move(answer), forcedExtension](const juce::FileChooser& c) {
                                 // The callback owns copies of the answer and the extension, since
                                 // launch has long returned when it runs.
                                 const juce::File file = c.getResult();
                                 // JUCE gives a default File when the user cancels.
                                 if (file == juce::File()) {
                                     answer(std::nullopt);
                                     return;
                                 }
                                 std::filesystem::path chosen(file.getFullPathName().toStdString());
                                 // Only an export passes an extension; its path goes through
                                 // exportFilePath before the asker sees it.
                                 if (!forcedExtension.empty())
                                     chosen = exportFilePath(chosen, forcedExtension);
                                 answer(chosen);
                             });
        // Where no system file window serves, JUCE's own box opens modal in
        // the middle of the screen: it is moved over the editor.
        auto* box = dynamic_cast<juce::FileChooserDialogBox*>(juce::Component::getCurrentlyModalComponent());
        if (box && over) box->centreAroundComponent(over, box->getWidth(), box->getHeight());
    }

    // The editor's window, which the choosers open over; it outlives them.
    juce::Component* over;
    std::unique_ptr<juce::FileChooser> chooser;
};

std::unique_ptr<PresetFileChooser> makeJuceFileChooser(juce::Component* over) {
    return std::make_unique<JuceFileChooser>(over);
}

// Atomic, so that one thread may set the factory while another makes a chooser.
std::atomic<PresetFileChooserFactory> chooserFactory{&makeJuceFileChooser};

}  // namespace

void setPresetFileChooserFactory(PresetFileChooserFactory factory) {
    // Null brings back the JUCE chooser, so the pointer loaded by makePresetFileChooser can be
    // called without a check.
    chooserFactory.store(factory ? factory : &makeJuceFileChooser);
}

std::unique_ptr<PresetFileChooser> makePresetFileChooser(juce::Component* over) {
    return chooserFactory.load()(over);
}

}  // namespace ostinar
