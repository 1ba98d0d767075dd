#pragma once
// The toolbar's export and import file choosers. They never block: the
// chooser opens and the editor's idle goes on; the answer arrives later on
// the GUI thread, when the editor that asked may already be closed, so the
// asker checks that it still lives before acting.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace juce {
class Component;
}

namespace ostinar {

class PresetFileChooser {
public:
    // The chosen file, or nothing when the user cancelled.
    using Answer = std::function<void(std::optional<std::filesystem::path>)>;

    virtual ~PresetFileChooser() = default;
    // A file to write, starting at `defaultName`; an existing file is only
    // chosen after the user agreed to replace it.
    virtual void chooseExportFile(const std::string& defaultName, const std::string& extension,
                                  Answer answer) = 0;
    virtual void chooseImportFile(const std::string& extension, Answer answer) = 0;
};

// What makes the choosers of a new editor opening: the system's file
// windows by default, centred on the editor's window `over` (null leaves the
// place to JUCE); tests put their own.
using PresetFileChooserFactory = std::unique_ptr<PresetFileChooser> (*)(juce::Component* over);
void setPresetFileChooserFactory(PresetFileChooserFactory factory);
std::unique_ptr<PresetFileChooser> makePresetFileChooser(juce::Component* over);

}  // namespace ostinar
