// Draws the instrument's whole patch panel (1016 x 1360, every panel with
// its controls and the cables of the patch a new instance starts with) into
// a PNG file, offscreen, without a display:
//
//   panel-picture OUT.png [--scale-down N]
//
// N (1..8, default 1) divides both sides. The instance runs over a data
// folder of its own, removed at exit, so no user's library or preferences
// change the picture and nothing is written into them.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/vst2/host/host_callback.h"
#include "plugin/ostinar.h"
#include "tools/panel-picture/panel_picture.h"

namespace {

using namespace ostinar;

constexpr int kMaxScaleDown = 8;

int usage() {
    std::fprintf(stderr, "usage: panel-picture OUT.png [--scale-down N]  (N in 1..%d)\n", kMaxScaleDown);
    return 2;
}

// A data folder of the process's own for as long as it lives.
struct PrivateDataFolder {
    PrivateDataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ostinar-picture-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        path = pattern;
        ::setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~PrivateDataFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

int draw(const std::filesystem::path& output, int scaleDown) {
    PrivateDataFolder folder;
    if (folder.path.empty()) {
        std::perror("panel-picture: mkdtemp");
        return 1;
    }
    juce::Image picture;
    {
        Vst2HostCallback host;
        std::unique_ptr<COstinar> plugin;
        {
            Vst2HostCallback::CreationScope scope(host);
            plugin.reset(static_cast<COstinar*>(createEffectInstance(&Vst2HostCallback::callback)));
        }
        if (!plugin) {
            std::fprintf(stderr, "panel-picture: the instrument did not start\n");
            return 1;
        }
        host.attach(plugin->getAeffect());
        picture = panel_picture::drawEditorOf(*plugin);
    }
    if (!picture.isValid()) {
        std::fprintf(stderr, "panel-picture: the editor did not open\n");
        return 1;
    }
    // The panel is opaque: without the alpha channel the file is a quarter smaller.
    picture = panel_picture::scaledDown(picture, scaleDown).convertedToFormat(juce::Image::RGB);
    if (!panel_picture::writePng(picture, output)) {
        std::fprintf(stderr, "panel-picture: cannot write %s\n", output.c_str());
        return 1;
    }
    std::printf("%s: %d x %d\n", output.c_str(), picture.getWidth(), picture.getHeight());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) return usage();
    int scaleDown = 1;
    if (argc == 4) {
        if (std::string(argv[2]) != "--scale-down") return usage();
        char* end = nullptr;
        const long n = std::strtol(argv[3], &end, 10);
        if (end == argv[3] || *end != '\0' || n < 1 || n > kMaxScaleDown) return usage();
        scaleDown = static_cast<int>(n);
    }
    return draw(argv[1], scaleDown);
}
