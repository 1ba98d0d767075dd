// The instrument's editor through its exported entry, shown by ostinar-host
// in a window of a virtual X server: its first rectangle with a fresh data
// folder, the band of the patch panel it shows below the toolbar, page and
// window-size buttons clicked through XTest, the height that close saves
// and the next opening uses, and a hundred openings while a second thread
// automates the plug-in.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <juce_graphics/juce_graphics.h>

#include "platform/widgetkit/bitmap.h"

namespace ostinar {
namespace {

constexpr int kToolbarHeight = 24;

class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "ostinar-editor-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::filesystem::path dataFolder() const { return root / "Corvane" / "Ostinar"; }
    void storeHeight(int height) {
        std::filesystem::create_directories(dataFolder());
        std::ofstream(dataFolder() / "Ostinar.prefs") << "windowheight:" << height << "\n";
    }

    // ostinar-host's standard output for these editor options.
    std::string host(const std::string& options) {
        const std::string command = "XDG_DATA_HOME='" + root.string() +
                                    "' '" OSTINAR_HOST_EXE "' '" OSTINAR_SO "' " + options + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string out;
        if (!pipe) return out;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        status = ::pclose(pipe);
        return out;
    }

    static juce::Image readPng(const std::filesystem::path& path) {
        return juce::ImageFileFormat::loadFrom(juce::File(path.string()));
    }

    // The share of the grab's row equal to the patch panel's row `panelRow`.
    static double rowMatch(const juce::Image& grab, int grabRow, int panelRow) {
        CBitmap panel(2003);
        const juce::Image& picture = panel.image();
        int same = 0;
        const int width = std::min(grab.getWidth(), picture.getWidth());
        for (int x = 0; x < width; ++x) {
            const juce::Colour a = grab.getPixelAt(x, grabRow);
            const juce::Colour b = picture.getPixelAt(x, panelRow);
            same += a.getRed() == b.getRed() && a.getGreen() == b.getGreen() && a.getBlue() == b.getBlue();
        }
        return width > 0 ? static_cast<double>(same) / width : 0.0;
    }

    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    std::filesystem::path root;
    int status = -1;
};

TEST_F(EditorWindow, FirstOpeningIs1016By646AndShowsThePanelFromRow322) {
    const auto png = root / "first.png";
    const std::string out = host("--editor --editor-seconds 0.3 --editor-png '" + png.string() + "'");
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("editor-rect: 1016x646\n"), std::string::npos) << out;
    EXPECT_NE(out.find("check:646\n"), std::string::npos) << out;
    const juce::Image grab = readPng(png);
    ASSERT_TRUE(grab.isValid());
    EXPECT_EQ(grab.getWidth(), 1016);
    EXPECT_EQ(grab.getHeight(), 646);
    EXPECT_GT(rowMatch(grab, kToolbarHeight, 322), 0.99);
    EXPECT_GT(rowMatch(grab, 645, 322 + 645 - kToolbarHeight), 0.99);
}

TEST_F(EditorWindow, PageButtonsScrollToTheTopOrShortenTheWindow) {
    const auto png = root / "page1.png";
    std::string out =
        host("--editor --editor-seconds 1 --editor-click 890:10@0.2 --editor-png '" + png.string() + "'");
    ASSERT_EQ(status, 0) << out;
    EXPECT_GT(rowMatch(readPng(png), kToolbarHeight, 0), 0.99) << "Page 1 shows the panel's top";
    out = host("--editor --editor-seconds 1 --editor-click 980:10@0.2");
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("size-request: 1016x348\n"), std::string::npos) << out;
    // The keyboard-only window is not what the next opening uses.
    EXPECT_NE(out.find("check:646\n"), std::string::npos) << out;
}

TEST_F(EditorWindow, WindowSizeButtonsStepWithinTheirBoundsAndTheNextOpeningUsesTheHeight) {
    struct Case {
        int stored;
        const char* click;  // decrease (upper half) or increase (lower half)
        int stepped;
    };
    const Case cases[] = {
        {420, "1004:5", 400}, {400, "1004:5", 400}, {1340, "1004:16", 1360}, {1360, "1004:16", 1360}};
    for (const Case& c : cases) {
        storeHeight(c.stored);
        std::string out = host(std::string("--editor --editor-seconds 1 --editor-click ") + c.click + "@0.2");
        ASSERT_EQ(status, 0) << out;
        EXPECT_NE(out.find("check:" + std::to_string(c.stepped) + "\n"), std::string::npos)
            << c.stored << out;
        out = host("--editor --editor-seconds 0");
        EXPECT_NE(out.find("editor-rect: 1016x" + std::to_string(c.stepped) + "\n"), std::string::npos)
            << c.stored << out;
    }
    // In the keyboard-only view the steps do nothing.
    storeHeight(600);
    const std::string out =
        host("--editor --editor-seconds 1.5 --editor-click 980:10@0.2 --editor-click 1004:5@0.8");
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(count(out, "size-request: 1016x560"), 0) << out;
    EXPECT_NE(out.find("check:600\n"), std::string::npos) << out;
}

TEST_F(EditorWindow, AHundredOpeningsWhileAnotherThreadAutomates) {
    const std::string out = host("--editor --editor-opens 100 --editor-seconds 0 --editor-automate");
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(count(out, "check:646\n"), 100) << out;
}

}  // namespace
}  // namespace ostinar
