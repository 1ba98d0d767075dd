#include "tools/panel-picture/panel_picture.h"

#include "gui/editor/zorm_editor.h"
#include "gui/editor/zorm_panel.h"
#include "platform/widgetkit/clock.h"
#include "platform/widgetkit/draw_context.h"
#include "plugin/ostinar.h"

namespace ostinar::panel_picture {

namespace {

// Seconds of cable physics run before drawing: enough for every rope to hang
// at rest from its jacks, as in an editor left open for a while.
constexpr int kSettleSeconds = 20;

}  // namespace

juce::Image draw(ZormPanel& panel) {
    COffscreenContext image(nullptr, panel.getWidth(), panel.getHeight());
    panel.draw(&image, 0, 0);
    // The context's image shares its pixels; a copy outlives the context.
    return image.getImage().createCopy();
}

juce::Image drawEditorOf(COstinar& plugin) {
    if (plugin.dispatcher(effEditOpen, 0, 0, nullptr, 0.0f) != 1) return {};
    auto& editor = *static_cast<ZormEditor*>(plugin.pluginEditor());
    juce::Image picture;
    if (ZormPanel* panel = editor.getPanel()) {
        // The first idle hands on what the plug-in told and lays the cables
        // from the cable parameters; their physics then run on a clock of our
        // own, one second (the most one step catches up) at a time.
        plugin.dispatcher(effEditIdle, 0, 0, nullptr, 0.0f);
        const int64_t start = currentTimeMillis();
        for (int second = 1; second <= kSettleSeconds; ++second) panel->getView().step(start + 1000 * second);
        picture = draw(*panel);
    }
    plugin.dispatcher(effEditClose, 0, 0, nullptr, 0.0f);
    return picture;
}

juce::Image scaledDown(const juce::Image& image, int factor) {
    if (factor <= 1 || !image.isValid()) return image;
    return image.rescaled(image.getWidth() / factor, image.getHeight() / factor,
                          juce::Graphics::highResamplingQuality);
}

bool writePng(const juce::Image& image, const std::filesystem::path& file) {
    if (!image.isValid()) return false;
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    juce::FileOutputStream out(juce::File(std::filesystem::absolute(file).string()));
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out) && (out.flush(), true) &&
           out.getStatus().wasOk();
}

}  // namespace ostinar::panel_picture
