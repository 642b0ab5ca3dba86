// The resources the layer's tests bind in, in the form a program gives them.
#include "pm/tests/test_resources.h"

#include <array>

namespace {

using namespace pm_testing;

// Each table stands before the one that points into it: items, then the bar, then kMenus, then
// pmResources. They live at namespace scope, so the pointers hold for the whole run, and taking
// each count from size() keeps it in step with its table.
constexpr std::array<PMMENUITEM, 2> kFilesItems = {{
    {kCmdExit, MIS_TEXT, 0, "E~xit\tF3", nullptr, 0},
    {kCmdSave, MIS_TEXT, 0, "~Save & Go", nullptr, 0},
}};

// The separator has no text, so code walking the items must expect a null pointer there.
constexpr std::array<PMMENUITEM, 4> kHelpItems = {{
    {kCmdHelp, MIS_TEXT, 0, "~Instructions", nullptr, 0},
    {0xFFFF, MIS_SEPARATOR, MIA_DISABLED, nullptr, nullptr, 0},
    {kCmdAbout, MIS_TEXT, 0, "~Product Information", nullptr, 0},
    {kCmdDisabled, MIS_TEXT, MIA_DISABLED, "~Disabled", nullptr, 0},
}};

constexpr std::array<PMMENUITEM, 2> kBarItems = {{
    {257, MIS_TEXT | MIS_SUBMENU, 0, "~Files", kFilesItems.data(), kFilesItems.size()},
    {261, MIS_TEXT | MIS_SUBMENU, 0, "~Help", kHelpItems.data(), kHelpItems.size()},
}};

constexpr std::array<PMMENUITEM, 2> kPopupItems = {{
    {kPopupFirst, MIS_TEXT, 0, "~First", nullptr, 0},
    {kPopupSecond, MIS_TEXT, 0, "~Second", nullptr, 0},
}};

// WinCreateStdWindow takes a single resource id. The bar, the accelerator table and the icon
// therefore share kMainId, and a frame made with it finds all three.
constexpr std::array<PMMENU, 2> kMenus = {{
    {kMainId, kBarItems.data(), kBarItems.size()},
    {kPopupMenu, kPopupItems.data(), kPopupItems.size()},
}};

// F2 must stay out of this table: a test presses it to see a key that is no accelerator.
constexpr std::array<PMACCEL, 3> kAccels = {{
    {AF_VIRTUALKEY, VK_F1, kCmdHelp},
    {AF_VIRTUALKEY, VK_F3, kCmdExit},
    {AF_CHAR | AF_CONTROL, 'q', kCmdSave},
}};

constexpr std::array<PMACCELTABLE, 1> kAccelTables = {{{kMainId, kAccels.data(), kAccels.size()}}};

// The tests rely on the exact texts of 0 and 2, on their lengths, and on there being no id 99. The
// last text is not valid UTF-8, because 0x82 cannot begin a character.
constexpr std::array<PMSTRING, 4> kStrings = {{
    {0, "Pellucor"},
    {1, "Window class could not be registered."},
    {2, "The standard windows could not be created."},
    {kStringCp850, "Caf\x82 cr\x88me"},
}};

constexpr ULONG kStaticStyle = WS_VISIBLE | WS_GROUP | SS_TEXT | DT_CENTER;
constexpr ULONG kButtonStyle = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// The four numbers before the id are x, y, width and height, with y counted upward: the first text
// at 78 is the highest and the button at 5 the lowest. The three texts share one id, so an id
// lookup cannot tell them apart.
constexpr std::array<PMDLGITEM, 4> kAboutItems = {{
    {WC_STATIC, "Quorvane Version 2", kStaticStyle, 0, 0, 78, 233, 10, 9999},
    {WC_STATIC, "", kStaticStyle, 0, 0, 130, 210, 10, 9999},
    {WC_STATIC, "(c) the Pellucor authors", kStaticStyle, 0, 2, 36, 231, 10, 9999},
    {WC_BUTTON, "OK", kButtonStyle | BS_DEFAULT, 0, 93, 5, 50, 15, DID_OK},
}};

// The buttons reach from 5 up to 20, which leaves a gap of 10 below the list box at 30.
constexpr std::array<PMDLGITEM, 3> kPlainItems = {{
    {WC_LISTBOX, "", WS_VISIBLE | WS_TABSTOP, 0, 10, 30, 100, 60, 100},
    {WC_BUTTON, "~OK", kButtonStyle | BS_DEFAULT, 0, 10, 5, 40, 15, DID_OK},
    {WC_BUTTON, "~Cancel", kButtonStyle, 0, 60, 5, 40, 15, DID_CANCEL},
}};

constexpr std::array<PMDLGTEMPLATE, 2> kDialogs = {{
    {kAboutDialog,
     {WC_FRAME, "Quorvane - Product Information",
      WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_NOBYTEALIGN | FS_BORDER | FS_SCREENALIGN,
      FCF_TITLEBAR, 85, 40, 235, 140, kAboutDialog},
     kAboutItems.data(),
     kAboutItems.size()},
    {kPlainDialog,
     {WC_FRAME, "Plain", WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU, 20, 20, 120, 100,
      kPlainDialog},
     kPlainItems.data(),
     kPlainItems.size()},
}};

// A 16 x 16 blue square.
constexpr std::array<unsigned char, 79> kIconPng = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x91, 0x68,
    0x36, 0x00, 0x00, 0x00, 0x16, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x50, 0x48, 0x38, 0x40,
    0x12, 0x62, 0x18, 0xD5, 0x30, 0xAA, 0x61, 0xF8, 0x6A, 0x00, 0x00, 0x7F, 0xB7, 0x40, 0x10, 0xCF,
    0x9E, 0xD6, 0x60, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

constexpr std::array<PMICONIMAGE, 1> kIconImages = {{{16, kIconPng.data(), kIconPng.size()}}};
constexpr std::array<PMICON, 1> kIcons = {{{kMainId, kIconImages.data(), kIconImages.size()}}};

}  // namespace

// A const object at namespace scope is private to its source file by default; extern lets the
// layer link to this one. Each pointer is followed by its count, in the order menus, accelerators,
// strings, dialogs, icons.
extern const PMRESOURCES pmResources = {
    kMenus.data(),   kMenus.size(),   kAccelTables.data(), kAccelTables.size(), kStrings.data(),
    kStrings.size(), kDialogs.data(), kDialogs.size(),     kIcons.data(),       kIcons.size(),
};
