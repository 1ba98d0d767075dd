// Every bitmap resource the editor asks for: its id, the width and height of
// one frame, the number of frames stacked vertically and the look the
// generator draws. Sizes come from the styles, widgets and toolbar controls
// that use each id; where nothing gives a size (the cable-menu icons) the
// icon size is ours.
#pragma once

#include <array>

namespace ostinar::bitmaps {

enum class Look {
    Panel,        // opaque background picture
    Knob,         // round knob, the pointer turning over the frames
    Switch,       // lever whose position moves over the frames
    Lamp,         // round lamp, dark then lit
    Jack,         // socket; later frames show a plug or a growing amount
    Button,       // toolbar button: raised, then pressed
    Field,        // flat field behind a text, a select or a menu
    WhiteKey,     // up, down, down beside a pressed neighbour
    WhiteKeyLow,  // as WhiteKey, the part below the black keys: open at the top
    BlackKey,     // up, down
    Handle,       // slider or joystick handle; the joystick's frames mark its position
    TrackHandle,  // slider handle drawn opaque on a field: its corners show the field
    Stick,        // joystick shaft
    Header,       // module title band
    Icon,         // cable-menu icon in a cable colour; the odd ids are filled
};

struct BitmapSpec {
    int id;
    int width;
    int frameHeight;
    int frames;
    Look look;
};

// The cable-menu icons are 16 x 16: menus show icons at that size.
inline constexpr int kMenuIconSize = 16;

inline constexpr std::array kBitmapCatalogue = {
    // Patch panel, effect pages, module backgrounds and headers.
    BitmapSpec{2003, 1016, 1360, 1, Look::Panel},
    BitmapSpec{2004, 90, 296, 1, Look::Panel},
    BitmapSpec{2005, 90, 296, 1, Look::Panel},
    BitmapSpec{2500, 115, 237, 1, Look::Panel},
    BitmapSpec{2501, 115, 237, 1, Look::Panel},
    BitmapSpec{2502, 115, 237, 1, Look::Panel},
    BitmapSpec{2503, 115, 237, 1, Look::Panel},
    BitmapSpec{2504, 115, 237, 1, Look::Panel},
    BitmapSpec{2505, 55, 237, 1, Look::Panel},
    BitmapSpec{2506, 115, 237, 1, Look::Panel},
    BitmapSpec{2507, 115, 237, 1, Look::Panel},
    BitmapSpec{2508, 55, 237, 1, Look::Panel},
    BitmapSpec{2509, 55, 237, 1, Look::Panel},
    BitmapSpec{2510, 55, 237, 1, Look::Panel},
    BitmapSpec{2511, 115, 237, 1, Look::Panel},
    BitmapSpec{2512, 55, 237, 1, Look::Panel},
    BitmapSpec{2513, 55, 237, 1, Look::Panel},
    BitmapSpec{2514, 55, 237, 1, Look::Panel},
    BitmapSpec{2600, 33, 5, 1, Look::Header},
    BitmapSpec{2601, 33, 5, 1, Look::Header},
    BitmapSpec{2602, 33, 5, 1, Look::Header},
    BitmapSpec{2604, 55, 8, 1, Look::Header},
    BitmapSpec{2605, 55, 8, 1, Look::Header},
    BitmapSpec{2606, 55, 8, 1, Look::Header},
    BitmapSpec{2607, 55, 8, 1, Look::Header},
    BitmapSpec{2608, 55, 8, 1, Look::Header},
    BitmapSpec{2609, 55, 8, 1, Look::Header},
    BitmapSpec{2610, 55, 8, 1, Look::Header},
    BitmapSpec{2611, 55, 8, 1, Look::Header},
    BitmapSpec{2612, 55, 8, 1, Look::Header},
    BitmapSpec{2613, 55, 8, 1, Look::Header},
    BitmapSpec{2614, 55, 8, 1, Look::Header},
    BitmapSpec{2615, 55, 8, 1, Look::Header},
    // Slider handle of the keyboard panel.
    BitmapSpec{3001, 26, 15, 1, Look::Handle},
    // Switches and selects.
    BitmapSpec{4000, 40, 29, 2, Look::Switch},
    BitmapSpec{4001, 40, 29, 2, Look::Switch},
    BitmapSpec{4002, 40, 29, 2, Look::Switch},
    BitmapSpec{4003, 54, 27, 3, Look::Switch},
    BitmapSpec{4004, 44, 26, 3, Look::Switch},
    BitmapSpec{4005, 30, 15, 2, Look::Switch},
    BitmapSpec{4006, 22, 29, 2, Look::Switch},
    BitmapSpec{4007, 44, 31, 3, Look::Switch},
    BitmapSpec{4008, 30, 14, 2, Look::Switch},
    BitmapSpec{4011, 21, 21, 2, Look::Switch},
    BitmapSpec{4012, 21, 21, 2, Look::Switch},
    BitmapSpec{4013, 29, 24, 2, Look::Switch},
    BitmapSpec{4014, 15, 15, 2, Look::Switch},
    BitmapSpec{4015, 15, 15, 2, Look::Switch},
    BitmapSpec{4016, 15, 15, 2, Look::Switch},
    BitmapSpec{4017, 32, 33, 2, Look::Switch},
    BitmapSpec{4018, 34, 34, 3, Look::Switch},
    BitmapSpec{4019, 31, 34, 3, Look::Switch},
    BitmapSpec{4020, 18, 11, 1, Look::Field},
    BitmapSpec{4021, 22, 11, 1, Look::Field},
    BitmapSpec{4023, 65, 11, 1, Look::Field},
    // Lamps.
    BitmapSpec{5000, 18, 17, 2, Look::Lamp},
    BitmapSpec{5001, 17, 15, 2, Look::Lamp},
    // Knobs.
    BitmapSpec{6000, 23, 75, 64, Look::Knob},
    BitmapSpec{6001, 44, 42, 64, Look::Knob},
    BitmapSpec{6003, 46, 45, 64, Look::Knob},
    BitmapSpec{6004, 44, 45, 64, Look::Knob},
    BitmapSpec{6005, 27, 24, 64, Look::Knob},
    BitmapSpec{6010, 52, 51, 64, Look::Knob},
    BitmapSpec{6011, 50, 50, 64, Look::Knob},
    BitmapSpec{6012, 53, 41, 6, Look::Knob},
    BitmapSpec{6020, 49, 44, 64, Look::Knob},
    BitmapSpec{6021, 44, 42, 64, Look::Knob},
    BitmapSpec{6022, 49, 43, 64, Look::Knob},
    BitmapSpec{6023, 44, 39, 64, Look::Knob},
    BitmapSpec{6024, 26, 25, 64, Look::Knob},
    BitmapSpec{6030, 46, 46, 64, Look::Knob},
    BitmapSpec{6040, 44, 42, 64, Look::Knob},
    BitmapSpec{6041, 46, 44, 3, Look::Knob},
    BitmapSpec{6050, 54, 52, 64, Look::Knob},
    BitmapSpec{6052, 46, 44, 7, Look::Knob},
    BitmapSpec{6053, 46, 44, 2, Look::Knob},
    BitmapSpec{6100, 95, 95, 64, Look::Knob},
    BitmapSpec{6101, 62, 50, 5, Look::Knob},
    BitmapSpec{6102, 46, 44, 2, Look::Knob},
    BitmapSpec{6103, 18, 11, 5, Look::Knob},
    // Keyboard keys (7010, the keyboard's background, is not shipped).
    BitmapSpec{7000, 21, 122, 3, Look::WhiteKey},
    BitmapSpec{7001, 21, 122, 3, Look::WhiteKey},
    BitmapSpec{7002, 20, 122, 3, Look::WhiteKey},
    BitmapSpec{7003, 21, 48, 3, Look::WhiteKeyLow},
    BitmapSpec{7004, 21, 48, 3, Look::WhiteKeyLow},
    BitmapSpec{7005, 21, 122, 3, Look::WhiteKey},
    BitmapSpec{7006, 21, 48, 3, Look::WhiteKeyLow},
    BitmapSpec{7007, 21, 48, 3, Look::WhiteKeyLow},
    BitmapSpec{7008, 21, 48, 3, Look::WhiteKeyLow},
    BitmapSpec{7009, 19, 73, 2, Look::BlackKey},
    // Joystick: background, handle (81 positions, row by row) and shaft.
    BitmapSpec{8000, 84, 81, 1, Look::Panel},
    BitmapSpec{8001, 22, 19, 81, Look::Handle},
    BitmapSpec{8002, 5, 57, 1, Look::Stick},
    // Jacks: plain, trigger (plugged), modulation (amount) and sync.
    BitmapSpec{9000, 19, 19, 1, Look::Jack},
    BitmapSpec{9001, 21, 21, 2, Look::Jack},
    BitmapSpec{9002, 20, 20, 64, Look::Jack},
    BitmapSpec{9003, 21, 21, 2, Look::Jack},
    // Toolbar.
    BitmapSpec{9100, 1016, 24, 1, Look::Panel},
    BitmapSpec{9101, 30, 22, 2, Look::Button},
    BitmapSpec{9102, 30, 22, 1, Look::Field},
    BitmapSpec{9103, 10, 17, 1, Look::Field},
    BitmapSpec{9104, 93, 17, 1, Look::Field},
    BitmapSpec{9105, 30, 22, 2, Look::Button},
    BitmapSpec{9106, 30, 22, 1, Look::Field},
    BitmapSpec{9108, 23, 16, 1, Look::Field},
    BitmapSpec{9120, 30, 22, 2, Look::Button},
    BitmapSpec{9121, 29, 22, 2, Look::Button},
    BitmapSpec{9122, 29, 22, 2, Look::Button},
    BitmapSpec{9123, 29, 22, 2, Look::Button},
    BitmapSpec{9125, 19, 11, 2, Look::Button},
    BitmapSpec{9126, 19, 11, 2, Look::Button},
    BitmapSpec{9130, 10, 10, 1, Look::TrackHandle},
    BitmapSpec{9131, 43, 10, 1, Look::Field},
    BitmapSpec{9147, 23, 22, 2, Look::Button},
    BitmapSpec{9200, 37, 22, 2, Look::Button},
    BitmapSpec{9201, 37, 22, 2, Look::Button},
    BitmapSpec{9202, 37, 22, 2, Look::Button},
    BitmapSpec{9203, 37, 22, 2, Look::Button},
    BitmapSpec{9300, 10, 10, 2, Look::Lamp},
    BitmapSpec{9302, 15, 8, 2, Look::Button},
    BitmapSpec{9303, 15, 9, 2, Look::Button},
    // Cable menu: hidden (even) and shown (odd) icons per colour, "all"
    // first, and the menu's own pictures (the size of its control).
    BitmapSpec{11000, kMenuIconSize, kMenuIconSize, 1, Look::Icon},
    BitmapSpec{11001, kMenuIconSize, kMenuIconSize, 1, Look::Icon},
    BitmapSpec{11100, kMenuIconSize, kMenuIconSize, 1, Look::Icon},
    BitmapSpec{11101, kMenuIconSize, kMenuIconSize, 1, Look::Icon},
    BitmapSpec{11200, kMenuIconSize, kMenuIconSize, 1, Look::Icon},
    BitmapSpec{11201, kMenuIconSize, kMenuIconSize, 1, Look::Icon},
    BitmapSpec{11300, kMenuIconSize, kMenuIconSize, 1, Look::Icon},
    BitmapSpec{11301, kMenuIconSize, kMenuIconSize, 1, Look::Icon},
    BitmapSpec{11400, kMenuIconSize, kMenuIconSize, 1, Look::Icon},
    BitmapSpec{11401, kMenuIconSize, kMenuIconSize, 1, Look::Icon},
    BitmapSpec{11500, kMenuIconSize, kMenuIconSize, 1, Look::Icon},
    BitmapSpec{11501, kMenuIconSize, kMenuIconSize, 1, Look::Icon},
    BitmapSpec{11900, 15, 9, 1, Look::Field},
    BitmapSpec{11901, 15, 9, 1, Look::Field},
    // MIDI learn window: slider handle and slot, the learn, NRPN and close
    // buttons (up, then down or on), the window's background, the choices'
    // field; then the toolbar's learn menu (closed, open) and learn button.
    BitmapSpec{99000, 16, 8, 1, Look::Handle},
    BitmapSpec{99001, 22, 61, 1, Look::Field},
    BitmapSpec{99002, 64, 20, 2, Look::Button},
    BitmapSpec{99003, 13, 13, 2, Look::Button},
    BitmapSpec{99004, 13, 13, 2, Look::Button},
    BitmapSpec{99005, 280, 114, 1, Look::Panel},
    BitmapSpec{99006, 91, 21, 1, Look::Field},
    BitmapSpec{99100, 12, 24, 1, Look::Field},
    BitmapSpec{99101, 12, 24, 1, Look::Field},
    BitmapSpec{99102, 34, 24, 2, Look::Button},
};

}  // namespace ostinar::bitmaps
