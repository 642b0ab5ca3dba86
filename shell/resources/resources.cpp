// The program's resources: menus, accelerator table, string table, the product-information dialog
// and the program icon. Texts are code page 850.
#include <iterator>

#include "pm/pm.h"
#include "shell/ids.h"

namespace pellucor {
namespace {

// The icon pictures, generated at build time from resources/icons/pellucor-N.png:
// kIconPng80, kIconPng64, kIconPng40, kIconPng32, kIconPng20, kIconPng16.
#include "pellucor_icons.inc"

// The tables here are constant data, built from the inside out: item arrays first, then the menus,
// accelerator tables and dialogs that point to them, and last pmResources, which gathers
// everything and is the one name visible outside. The ids tie this data to the window procedures:
// a menu item, a key or a button carries an id, and the procedure that gets the command compares
// it with the same constant. Each table's length is taken with std::size, so a row added to an
// array is counted without further change.
constexpr PMMENUITEM kFilesItems[] = {
    {kCmdLoadFolderRegisters, MIS_TEXT, 0, "Load ~Every Register of the List's Folder", nullptr, 0},
    {kCmdRemoveRegister, MIS_TEXT, 0, "~Remove Register", nullptr, 0},
    {kCmdReviewAccounts, MIS_TEXT, 0, "Re~view Accounts...", nullptr, 0},
    {kCmdSaveReport, MIS_TEXT, 0, "~Save Report...", nullptr, 0},
    {kCmdStartOver, MIS_TEXT, 0, "Start ~Over", nullptr, 0},
    {kIdSeparator, MIS_SEPARATOR, MIA_DISABLED, nullptr, nullptr, 0},
    {kCmdExit, MIS_TEXT, 0, "E~xit\tF3", nullptr, 0},
};

// The program the QIF file is for, as pellucor-convert's --for; the balances as --balances mym.
constexpr PMMENUITEM kOptionsItems[] = {
    {kCmdForGeneric, MIS_TEXT, MIA_CHECKED, "~Generic QIF", nullptr, 0},
    {kCmdForGnuCash, MIS_TEXT, 0, "QIF for Gnu~Cash", nullptr, 0},
    {kCmdForSkrooge, MIS_TEXT, 0, "QIF for ~skrooge", nullptr, 0},
    {kCmdForKMyMoney, MIS_TEXT, 0, "QIF for ~KMyMoney", nullptr, 0},
    {kCmdForHomeBank, MIS_TEXT, 0, "QIF for ~HomeBank", nullptr, 0},
    {kIdSeparator, MIS_SEPARATOR, MIA_DISABLED, nullptr, nullptr, 0},
    {kCmdBalancesMym, MIS_TEXT, 0, "Make MYM's ~Balances Arrive", nullptr, 0},
};

constexpr PMMENUITEM kHelpItems[] = {
    {kCmdInstructions, MIS_TEXT, 0, "~Instructions", nullptr, 0},
    {kCmdGettingStarted, MIS_TEXT, 0, "~Getting Started", nullptr, 0},
    {kIdSeparator, MIS_SEPARATOR, MIA_DISABLED, nullptr, nullptr, 0},
    {kCmdProductInformation, MIS_TEXT, 0, "~Product Information", nullptr, 0},
};

// The submenus are held by pointer and length, so the three item arrays have to be defined above
// this one. The ids here name the submenus themselves; choosing an entry inside one sends that
// entry's own id.
constexpr PMMENUITEM kActionBar[] = {
    {kIdFilesMenu, MIS_TEXT | MIS_SUBMENU, 0, "~Files", kFilesItems, std::size(kFilesItems)},
    {kIdOptionsMenu, MIS_TEXT | MIS_SUBMENU, 0, "~Options", kOptionsItems,
     std::size(kOptionsItems)},
    {kIdHelpMenu, MIS_TEXT | MIS_SUBMENU, 0, "~Help", kHelpItems, std::size(kHelpItems)},
};

constexpr PMMENUITEM kViewItems[] = {
    {kCmdExit, MIS_TEXT, 0, "~View", nullptr, 0},
};

// A menu's number is looked up among menus only. That is why 256 can also name the accelerator
// table and the icon, and 257 can be both this second menu and the Files submenu inside the first.
constexpr PMMENU kMenus[] = {
    {kIdMainResources, kActionBar, std::size(kActionBar)},
    {kIdViewMenu, kViewItems, std::size(kViewItems)},
};

// The keys send the same command ids as the menu items, so one handler serves both. The "\tF3" in
// the Exit item's text only displays the key; this table is what makes it work.
constexpr PMACCEL kAccels[] = {
    {AF_VIRTUALKEY, VK_F1, kCmdInstructions},
    {AF_VIRTUALKEY, VK_F3, kCmdExit},
};

constexpr PMACCELTABLE kAccelTables[] = {
    {kIdMainResources, kAccels, std::size(kAccels)},
};

constexpr PMSTRING kStrings[] = {
    {kStringTitle, "Pellucor"},
    {kStringClassNotRegistered, "Window class could not be registered."},
    {kStringWindowsNotCreated, "The standard windows could not be created."},
};

// For the product-information dialog, whose texts are centred; the other dialogs use kTextStyle.
constexpr ULONG kStaticStyle = WS_VISIBLE | WS_GROUP | SS_TEXT | DT_CENTER;
// Shared by the three dialogs. FS_BORDER gives a thin frame that cannot be resized, which suits
// items placed at fixed positions. FS_SCREENALIGN makes the dialog's position count from the
// screen and not from its owner.
constexpr ULONG kDialogStyle =
    WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_NOBYTEALIGN | FS_BORDER | FS_SCREENALIGN;

// "\xB8" is the copyright sign in code page 850.
constexpr PMDLGITEM kProductInformationItems[] = {
    {WC_STATIC, "Quorvane Version 2", kStaticStyle, 0, 0, 78, 233, 10, kIdStaticText},
    {WC_STATIC, "", kStaticStyle, 0, 0, 130, 210, 10, kIdStaticText},
    {WC_STATIC, "Copyright \xB8 1998 Quorvane. All rights reserved.", kStaticStyle, 0, 2, 36, 231,
     10, kIdStaticText},
    {WC_BUTTON, "OK", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 0, 93, 5, 50, 15,
     DID_OK},
};

// Rows are padded but not cut, so a long name or payee can make one wider than the list;
// LS_HORZSCROLL lets the user reach its end. Without a multiple-selection style one row is
// selected at a time, as the review's procedure expects when it asks for the first selected row.
constexpr ULONG kListStyle = WS_VISIBLE | WS_TABSTOP | WS_GROUP | LS_HORZSCROLL;
// DT_WORDBREAK lets a long sentence run over several lines, within the height given to the item.
// The review's reason text depends on it and is therefore 42 units high, against 18 for the
// introduction.
constexpr ULONG kTextStyle = WS_VISIBLE | SS_TEXT | DT_LEFT | DT_WORDBREAK;
// BS_DEFAULT is left out here and added to one button of each dialog, the one that Enter presses.
constexpr ULONG kPushButtonStyle = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr ULONG kFrameFlags = FCF_TITLEBAR | FCF_SYSMENU;

// The review of the accounts: what it shows, the accounts, the selected one's reason, its entries.
constexpr PMDLGITEM kReviewItems[] = {
    {WC_STATIC, "", kTextStyle, 0, 4, 252, 452, 18, kIdReviewText},
    {WC_LISTBOX, "Accounts", kListStyle, 0, 4, 178, 452, 72, kIdReviewAccounts},
    {WC_STATIC, "", kTextStyle, 0, 4, 134, 452, 42, kIdReviewReason},
    {WC_LISTBOX, "Entries", kListStyle, 0, 4, 24, 452, 108, kIdReviewEntries},
    {WC_BUTTON, "Save as Report...", kPushButtonStyle, 0, 4, 4, 100, 16, kIdReviewSave},
    {WC_BUTTON, "Close", kPushButtonStyle | BS_DEFAULT, 0, 356, 4, 100, 16, DID_OK},
};

// Positions count from the bottom left corner, so the first item listed is the highest. In this
// dialog of 340 by 230 the button covers heights 4 to 20, the list 24 to 210 and the text 212 to
// 224. The button is centred: 145 plus half of its width of 50 is 170, half of 340.
constexpr PMDLGITEM kGettingStartedItems[] = {
    {WC_STATIC, "How to take MYM's records into your finance program (arrow keys scroll):",
     kTextStyle, 0, 4, 212, 332, 12, kIdGettingStartedText},
    {WC_LISTBOX, "Getting Started", kListStyle, 0, 4, 24, 332, 186, kIdGettingStartedLines},
    {WC_BUTTON, "OK", kPushButtonStyle | BS_DEFAULT, 0, 145, 4, 50, 16, DID_OK},
};

// Each dialog's id is given twice: first as the number WinDlgBox looks the template up by, then as
// the id of the frame window itself. Keep the two the same.
constexpr PMDLGTEMPLATE kDialogs[] = {
    {kIdProductInformationDialog,
     {WC_FRAME, "Quorvane - Product Information", kDialogStyle, FCF_TITLEBAR, 85, 40, 235, 140,
      kIdProductInformationDialog},
     kProductInformationItems,
     std::size(kProductInformationItems)},
    {kIdReviewDialog,
     {WC_FRAME, "Review Accounts", kDialogStyle, kFrameFlags, 0, 0, 460, 274, kIdReviewDialog},
     kReviewItems,
     std::size(kReviewItems)},
    {kIdGettingStartedDialog,
     {WC_FRAME, "Getting Started", kDialogStyle, kFrameFlags, 0, 0, 340, 230,
      kIdGettingStartedDialog},
     kGettingStartedItems,
     std::size(kGettingStartedItems)},
};

// The sizes in bytes come from sizeof, so the included pictures must stay arrays; for a pointer it
// would give the pointer's size.
constexpr PMICONIMAGE kIconImages[] = {
    {80, kIconPng80, sizeof kIconPng80}, {64, kIconPng64, sizeof kIconPng64},
    {40, kIconPng40, sizeof kIconPng40}, {32, kIconPng32, sizeof kIconPng32},
    {20, kIconPng20, sizeof kIconPng20}, {16, kIconPng16, sizeof kIconPng16},
};

constexpr PMICON kIcons[] = {
    {kIdMainResources, kIconImages, std::size(kIconImages)},
};

}  // namespace
}  // namespace pellucor

// A const object at namespace scope is private to its source file unless declared extern, so the
// keyword is needed for the linker to find this one. Each pointer is followed by its own table's
// length, and the pairs must keep the order of the structure's fields.
extern const PMRESOURCES pmResources = {
    pellucor::kMenus,       std::size(pellucor::kMenus),
    pellucor::kAccelTables, std::size(pellucor::kAccelTables),
    pellucor::kStrings,     std::size(pellucor::kStrings),
    pellucor::kDialogs,     std::size(pellucor::kDialogs),
    pellucor::kIcons,       std::size(pellucor::kIcons),
};
