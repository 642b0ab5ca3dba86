// The program's resources as the layer finds them: menus, keys, strings, dialog and icon.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pm/pm.h"
#include "shell/ids.h"

namespace pellucor {
namespace {

// Searches the top-level menus only and returns a pointer into pmResources, or null when no menu
// has the id. The menu test relies on both results.
const PMMENU* FindMenu(ULONG id) {
  for (std::size_t i = 0; i < pmResources.menuCount; ++i) {
    if (pmResources.menus[i].id == id) {
      return &pmResources.menus[i];
    }
  }
  return nullptr;
}

// A std::string must not be built from a null pointer, so null becomes a visible word. Separators,
// which carry no text, therefore print as "(none)".
std::string Text(PCSZ text) {
  return text == nullptr ? "(none)" : text;
}

// One line per item: id, style, attribute, text; submenu items indented.
std::string Describe(const PMMENUITEM* items, std::size_t count, const std::string& indent = "") {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    const PMMENUITEM& item = items[i];
    out += indent + std::to_string(item.id) + " " + std::to_string(item.style) + " " +
           std::to_string(item.attribute) + " " + Text(item.text) + "\n";
    // Recursing right after the parent's line keeps the order of the tree, with two more spaces
    // per level: "257 17 0 ~Files" is followed by "  264 1 0 ...".
    if (item.submenu != nullptr) {
      out += Describe(item.submenu, item.submenuCount, indent + "  ");
    }
  }
  return out;
}

// Each menu is compared as one string, so an item added, moved, renumbered or reworded fails here.
// Items stand in menu order, not id order: 274 and 275 come before 265.
TEST(ResourcesTest, MainMenuHasFilesOptionsAndHelp) {
  const PMMENU* menu = FindMenu(256);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Describe(menu->items, menu->itemCount),
            "257 17 0 ~Files\n"
            "  264 1 0 Load ~Every Register of the List's Folder\n"
            "  274 1 0 ~Remove Register\n"
            "  275 1 0 Re~view Accounts...\n"
            "  265 1 0 ~Save Report...\n"
            "  273 1 0 Start ~Over\n"
            "  65535 4 16384 (none)\n"
            "  258 1 0 E~xit\tF3\n"
            "266 17 0 ~Options\n"
            "  267 1 8192 ~Generic QIF\n"
            "  268 1 0 QIF for Gnu~Cash\n"
            "  269 1 0 QIF for ~skrooge\n"
            "  270 1 0 QIF for ~KMyMoney\n"
            "  271 1 0 QIF for ~HomeBank\n"
            "  65535 4 16384 (none)\n"
            "  272 1 0 Make MYM's ~Balances Arrive\n"
            "261 17 0 ~Help\n"
            "  262 1 0 ~Instructions\n"
            "  276 1 0 ~Getting Started\n"
            "  65535 4 16384 (none)\n"
            "  263 1 0 ~Product Information\n");
  // The id 257 is also that of the Files item inside menu 256. FindMenu does not look into items,
  // so this gets the separate menu.
  const PMMENU* view = FindMenu(257);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Describe(view->items, view->itemCount), "258 1 0 ~View\n");
  EXPECT_EQ(FindMenu(kIdDirectoryMenu), nullptr);  // the directory list has no pop-up menu
  EXPECT_EQ(pmResources.menuCount, 2u);
}

TEST(ResourcesTest, F1AndF3AreTheOnlyKeys) {
  ASSERT_EQ(pmResources.accelTableCount, 1u);
  const PMACCELTABLE& table = pmResources.accelTables[0];
  EXPECT_EQ(table.id, 256u);
  ASSERT_EQ(table.accelCount, 2u);
  EXPECT_EQ(table.accels[0].flags, AF_VIRTUALKEY);
  EXPECT_EQ(table.accels[0].key, VK_F1);
  // The commands must match the main menu's items: 262 is Instructions, and 258 below is Exit,
  // whose text names F3.
  EXPECT_EQ(table.accels[0].cmd, 262u);
  EXPECT_EQ(table.accels[1].flags, AF_VIRTUALKEY);
  EXPECT_EQ(table.accels[1].key, VK_F3);
  EXPECT_EQ(table.accels[1].cmd, 258u);
}

TEST(ResourcesTest, ProductInformationDialogLayout) {
  ASSERT_EQ(pmResources.dialogCount, 3u);  // and the review of the accounts, Getting Started
  // Dialogs and their items are read by position, so reordering them in the resources breaks this
  // test even if the ids stay the same.
  const PMDLGTEMPLATE& dialog = pmResources.dialogs[0];
  EXPECT_EQ(dialog.id, 260u);
  EXPECT_EQ(Text(dialog.frame.text), "Quorvane - Product Information");
  EXPECT_EQ(dialog.frame.frameFlags, FCF_TITLEBAR);
  EXPECT_EQ(dialog.frame.style, WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_NOBYTEALIGN |
                                    FS_BORDER | FS_SCREENALIGN);
  EXPECT_EQ(dialog.frame.x, 85);
  EXPECT_EQ(dialog.frame.y, 40);
  EXPECT_EQ(dialog.frame.cx, 235);
  EXPECT_EQ(dialog.frame.cy, 140);
  ASSERT_EQ(dialog.itemCount, 4u);
  const PMDLGITEM& copyright = dialog.items[2];
  EXPECT_EQ(Text(dialog.items[0].text), "Quorvane Version 2");
  EXPECT_EQ(Text(dialog.items[1].text), "");
  // The sign must be the single byte B8; the same sign in UTF-8 would be the two bytes C2 A9 and
  // would not be found.
  EXPECT_NE(Text(copyright.text).find("Copyright \xB8"), std::string::npos);  // CP850 sign
  EXPECT_EQ(Text(copyright.text).find('\n'), std::string::npos);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(dialog.items[i].id, 9999u);
    EXPECT_EQ(dialog.items[i].style, WS_VISIBLE | WS_GROUP | SS_TEXT | DT_CENTER);
  }
  const PMDLGITEM& ok = dialog.items[3];
  EXPECT_EQ(Text(ok.text), "OK");
  EXPECT_EQ(ok.id, DID_OK);
  EXPECT_EQ(ok.style, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT);
  EXPECT_EQ(ok.x, 93);
  EXPECT_EQ(ok.y, 5);
  EXPECT_EQ(ok.cx, 50);
  EXPECT_EQ(ok.cy, 15);
}

// Reads four bytes, highest first, whatever the host's byte order: 00 00 00 50 gives 80. Each byte
// is widened before its shift, because a promoted int could overflow at 24 bits.
std::uint32_t BigEndian32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

TEST(ResourcesTest, IconHasSixSquareRgbaPictures) {
  ASSERT_EQ(pmResources.iconCount, 1u);
  const PMICON& icon = pmResources.icons[0];
  EXPECT_EQ(icon.id, 256u);
  // Picture i is checked against sizes[i], so the icon must keep its pictures from largest to
  // smallest.
  const LONG sizes[] = {80, 64, 40, 32, 20, 16};
  ASSERT_EQ(icon.imageCount, std::size(sizes));
  for (std::size_t i = 0; i < icon.imageCount; ++i) {
    const PMICONIMAGE& image = icon.images[i];
    SCOPED_TRACE(image.size);
    EXPECT_EQ(image.size, sizes[i]);
    // The PNG signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, CRC 4).
    // Stopping here on a shorter picture keeps the reads below, up to byte 25, inside the data.
    ASSERT_GT(image.pngSize, 33u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.png), 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.png) + 12, 4), "IHDR");
    EXPECT_EQ(BigEndian32(image.png + 16), static_cast<std::uint32_t>(sizes[i]));  // width
    EXPECT_EQ(BigEndian32(image.png + 20), static_cast<std::uint32_t>(sizes[i]));  // height
    EXPECT_EQ(image.png[24], 8);  // bits per channel
    EXPECT_EQ(image.png[25], 6);  // colour with alpha
  }
}

}  // namespace
}  // namespace pellucor
