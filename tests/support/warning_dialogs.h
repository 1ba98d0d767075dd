#pragma once

// A dialog host for tests: every chooser is cancelled, every question
// answered no, and each warning the library would show is kept.

#include <optional>
#include <string>
#include <vector>

#include "presets/file_dialogs.h"

namespace ostinar::test {

class WarningDialogs : public FileDialogHost {
public:
    std::optional<std::string> chooseFileToOpen(const std::string&, const std::string&,
                                                const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> chooseFileToSave(const std::string&, const std::string&,
                                                const std::string&) override {
        return std::nullopt;
    }
    bool askQuestion(const std::string&, const std::string&, const std::string&,
                     const std::string&) override {
        return false;
    }
    void showWarning(const std::string& title, const std::string& message) override {
        warnings.push_back(title + "|" + message);
    }
    std::vector<std::string> warnings;
};

}  // namespace ostinar::test
