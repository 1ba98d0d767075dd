// Writes the table of raised page views (gui/editor/page_tops.h) from the
// panels' print, as a C++ source of the build tree:
//
//   ostinar-page-tops OUT.cpp
//
// For every height the window's steps take, the row a view down to the
// panel's bottom begins at where the frame's own row would cut a word.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "gui/editor/panel_words.h"
#include "gui/editor/window_height.h"

int main(int argc, char** argv) {
    using namespace ostinar;
    if (argc != 2) {
        std::fprintf(stderr, "usage: ostinar-page-tops OUT.cpp\n");
        return 2;
    }
    std::ostringstream rows;
    int count = 0;
    for (int height : window::heightsTaken()) {
        const int top = panel_labels::wholeBottomViewTop(height);
        if (top == window::bottomViewTop(height)) continue;
        rows << "        {" << height << ", " << top << "},\n";
        ++count;
    }
    std::ostringstream text;
    text << "// Generated at build time by tools/page-tops from the panels' print; do not edit.\n"
         << "#include <array>\n\n#include \"gui/editor/page_tops.h\"\n\n"
         << "namespace ostinar::window {\n\n"
         << "std::span<const RaisedTop> raisedTops() {\n"
         << "    static constexpr std::array<RaisedTop, " << count << "> kTops{{\n"
         << rows.str() << "    }};\n    return kTops;\n}\n\n}  // namespace ostinar::window\n";
    std::ofstream out(argv[1], std::ios::trunc);
    out << text.str();
    out.close();
    if (!out) {
        std::fprintf(stderr, "ostinar-page-tops: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
