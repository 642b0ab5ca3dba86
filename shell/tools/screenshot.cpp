// pellucor-screenshot: runs the desktop program, loads the sample account list and then every
// register of its folder as a user would (button, file dialog, menu), views Household Checking's
// entries in a window made wider, and writes a picture of the main window; then, given a second
// picture's name, chooses GnuCash in the Options menu and writes a picture of Files > Review
// Accounts as it opens.
//
// Usage: pellucor-screenshot SAMPLES_DIR OUTPUT.ppm [REVIEW.ppm]
// The pictures are binary PPM; scripts/screenshot.sh turns them into docs/main-window.png and
// docs/review-window.png.
#include <cstdio>
#include <fstream>
#include <string>

#include "pm/pm_test.h"
#include "shell/ids.h"
#include "shell/shell.h"

namespace {

HWND Control(ULONG id) {
  return WinWindowFromID(hwndClient, id);
}

void ChooseInNextFileDialog(const std::string& path) {
  pm::test::OnNextModal([path](HWND dialog) { pm::test::ChooseFile(dialog, path); });
}

void Press(ULONG id) {
  pm::test::Click(Control(id));
  pm::test::ProcessEvents();
}

void Select(LONG index) {
  pm::test::SelectItem(Control(pellucor::kIdAccountList), index);
  pm::test::ProcessEvents();
}

bool WritePpm(const pm::test::Pixels& pixels, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << pixels.width << " " << pixels.height << "\n255\n";
  for (const std::uint32_t rgb : pixels.rgb) {
    const char bytes[3] = {static_cast<char>((rgb >> 16) & 0xFF),
                           static_cast<char>((rgb >> 8) & 0xFF), static_cast<char>(rgb & 0xFF)};
    out.write(bytes, sizeof bytes);
  }
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: pellucor-screenshot SAMPLES_DIR OUTPUT.ppm [REVIEW.ppm]\n");
    return 2;
  }
  const std::string samples = argv[1];
  if (!pellucor::StartProgram()) {
    pellucor::EndProgram();
    return 1;
  }
  pm::test::ProcessEvents();

  ChooseInNextFileDialog(samples + "/accounts.csv");
  Press(pellucor::kIdLoadAccounts);
  // The whole folder at once (its box closes by itself), then Household Checking's entries.
  pm::test::ActivateMenuItem(hwndFrame, pellucor::kCmdLoadFolderRegisters);
  pm::test::ProcessEvents();
  Select(0);
  Press(pellucor::kIdViewTransactions);
  // Made wider, as on a larger screen: the register list grows until its amounts show.
  const RECTL frame = pm::test::WindowRect(hwndFrame);
  pm::test::ResizeWindow(hwndFrame, frame.xRight - frame.xLeft + 300, frame.yTop - frame.yBottom);
  pm::test::ProcessEvents();

  bool written = WritePpm(pm::test::Grab(hwndFrame), argv[2]);
  if (written && argc == 4) {
    pm::test::ActivateMenuItem(hwndFrame, pellucor::kCmdForGnuCash);
    pm::test::ProcessEvents();
    pm::test::OnNextModal([&written, &argv](HWND dialog) {
      pm::test::ProcessEvents();
      written = WritePpm(pm::test::Grab(dialog), argv[3]);
      pm::test::PressButton(dialog, DID_OK);
    });
    pm::test::ActivateMenuItem(hwndFrame, pellucor::kCmdReviewAccounts);
    pm::test::ProcessEvents();
  }
  pellucor::ReleaseAccountTable();
  pellucor::EndProgram();
  if (!written) {
    std::fprintf(stderr, "pellucor-screenshot: cannot write its pictures\n");
    return 1;
  }
  return 0;
}
