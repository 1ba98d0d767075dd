#pragma once

// The import and export dialogs of the file layer. The file layer runs the
// whole choosing procedure (patterns, forced extension, replace question) and
// asks a FileDialogHost only to show the windows. Without a window system no
// host is installed, and every dialog answers "cancelled"; the library then
// only logs what it would have shown in a warning box.

#include <filesystem>
#include <optional>
#include <string>

namespace ostinar {

inline constexpr const char* kImportChooserTitle = "Please select the file you want to import...";
inline constexpr const char* kExportChooserTitle = "Please select the file you want to export...";
inline constexpr const char* kReplaceTitleSuffix = " already exists. Do you want to replace it ?";
inline constexpr const char* kReplaceMessage =
    "A file or folder with the same name already exists. Replacing it will overwrite its contents.";
inline constexpr const char* kReplaceButton = "Replace";
inline constexpr const char* kCancelButton = "Cancel";

class FileDialogHost {
public:
    virtual ~FileDialogHost() = default;
    // The chosen file's full path, or nothing when the user cancelled.
    virtual std::optional<std::string> chooseFileToOpen(const std::string& title,
                                                        const std::string& startFolder,
                                                        const std::string& patterns) = 0;
    // The save dialog shows no overwrite warning of its own.
    virtual std::optional<std::string> chooseFileToSave(const std::string& title,
                                                        const std::string& startFolder,
                                                        const std::string& patterns) = 0;
    // An OK/Cancel question box; true only when the first button was pressed.
    virtual bool askQuestion(const std::string& title, const std::string& message,
                             const std::string& firstButton, const std::string& secondButton) = 0;
    // A warning box with one button; returns when it is closed.
    virtual void showWarning(const std::string& title, const std::string& message) = 0;
};

// The process-wide dialog host, none by default. The host must outlive every
// dialog that can use it.
void setFileDialogHost(FileDialogHost* host);
FileDialogHost* fileDialogHost();

// While one lives on a thread, the library's warnings on that thread are
// only logged: an import inside a plug-in's constructor opens no window.
class QuietWarningsScope {
public:
    QuietWarningsScope();
    ~QuietWarningsScope();
    QuietWarningsScope(const QuietWarningsScope&) = delete;
    QuietWarningsScope& operator=(const QuietWarningsScope&) = delete;
};
bool warningsAreQuiet();

// The import dialog's patterns: ".kvb" -> "*.kvb"; a pattern ending in '2'
// also offers the name without it ("*.kvb2" -> "*.kvb2;*.kvb").
std::string importChooserPatterns(std::string patterns);

// The exported file: the chosen path with its extension replaced.
std::filesystem::path exportFilePath(const std::filesystem::path& chosen, const std::string& extension);

// The folder in which the dialogs start: the user's home folder.
std::string dialogStartFolder();

}  // namespace ostinar
