/*
 * Shows the learn menu's prompts over the editor's window without waiting for them: a call opens a
 * window and returns, and the user's reply runs a callback later. Those callbacks hold a weak
 * reference to a token owned by the dialogs object, so a reply that comes after its destruction
 * finds the token gone and does nothing. Name prompts are owned here until they are answered,
 * while message and confirm boxes are left to the toolkit. The dialogs are made through a
 * replaceable factory pointer, read anew at each request.
 */
#include "gui/editor/learn_dialogs.h"

#include <atomic>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/toolkit/info_box.h"

namespace ostinar {

namespace {

constexpr const char* kNameField = "configName";
constexpr int kSaveResult = 1;

class JuceLearnDialogs final : public LearnMenuDialogs {
public:
    JuceLearnDialogs(bool desktop, juce::Component* window) : onDesktop(desktop), over(window) {}

    ~JuceLearnDialogs() override {
        // Prompts still open go with the editor; their answers find `alive` expired.
        alive.reset();
        prompts.clear();
    }

    void askConfigurationName(NameAnswer answer) override {
        // Without a desktop the answer is dropped uncalled, so a caller must not wait for it.
        if (!onDesktop) return;
        auto prompt = std::make_unique<juce::AlertWindow>(
            "New configuration name", "Please enter the name of the configuration being saved",
            juce::MessageBoxIconType::QuestionIcon, over);
        prompt->addTextEditor(kNameField, "New Config", "Configuration name:");
        prompt->addButton("Save", kSaveResult, juce::KeyPress(juce::KeyPress::returnKey));
        prompt->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
        juce::AlertWindow* shown = prompt.get();
        prompts.push_back(std::move(prompt));
        // The last argument keeps JUCE from deleting the window on dismissal: `prompts` owns it,
        // and a second delete would follow.
        shown->enterModalState(
            true,
            juce::ModalCallbackFunction::create([token = std::weak_ptr<JuceLearnDialogs*>(alive), shown,
                                                 answer = std::move(answer)](int result) {
                const auto self = token.lock();
                if (!self) return;
                // The name is read before forget() gives the window away. The answer comes last
                // and nothing here touches the dialogs after it, so it may open another prompt or
                // destroy them.
                const juce::String name = shown->getTextEditorContents(kNameField);
                (*self)->forget(shown);
                answer(result == kSaveResult, name);
            }),
            false);
        // The window takes the focus as it opens, its field does not: the
        // name typed at once would go nowhere.
        if (juce::TextEditor* field = shown->getTextEditor(kNameField)) field->grabKeyboardFocus();
    }

    void showMessage(const juce::String& title, const juce::String& text) override {
        if (!onDesktop) return;
        showInfoBox(over, title, text);
    }

    void confirm(const juce::String& title, const juce::String& text, ConfirmAnswer answer) override {
        if (!onDesktop) return;
        juce::AlertWindow::showOkCancelBox(
            juce::MessageBoxIconType::InfoIcon, title, text, "Yes", "No", over,
            juce::ModalCallbackFunction::create(
                [token = std::weak_ptr<JuceLearnDialogs*>(alive), answer = std::move(answer)](int result) {
                    if (token.lock()) answer(result != 0);
                }));
    }

private:
    void forget(juce::AlertWindow* prompt) {
        for (auto it = prompts.begin(); it != prompts.end(); ++it) {
            if (it->get() != prompt) continue;
            // The window is inside its own modal callback: deleted after it returns.
            juce::MessageManager::callAsync([window = std::shared_ptr<juce::AlertWindow>(std::move(*it))] {});
            // Only the emptied pointer is erased, as the queued message now owns the window. It is
            // a shared_ptr because callAsync() takes a std::function, whose captures must be
            // copyable.
            prompts.erase(it);
            return;
        }
    }

    bool onDesktop;
    // The editor's window, which the dialogs open over; it outlives them.
    juce::Component* over;
    std::vector<std::unique_ptr<juce::AlertWindow>> prompts;
    std::shared_ptr<JuceLearnDialogs*> alive = std::make_shared<JuceLearnDialogs*>(this);
};

std::unique_ptr<LearnMenuDialogs> makeJuceLearnDialogs(bool onDesktop, juce::Component* over) {
    return std::make_unique<JuceLearnDialogs>(onDesktop, over);
}

std::atomic<LearnDialogsFactory> dialogsFactory{&makeJuceLearnDialogs};

}  // namespace

void setLearnDialogsFactory(LearnDialogsFactory factory) {
    // A null factory restores the default, so makeLearnDialogs() can call the loaded pointer
    // without a test.
    dialogsFactory.store(factory ? factory : &makeJuceLearnDialogs);
}

std::unique_ptr<LearnMenuDialogs> makeLearnDialogs(bool onDesktop, juce::Component* over) {
    return dialogsFactory.load()(onDesktop, over);
}

}  // namespace ostinar
