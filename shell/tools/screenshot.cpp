// pellucor-screenshot: runs the desktop program, loads the sample account list and registers as a
// user would (buttons, list selections, file dialogs), and writes a picture of the main window.
//
// Usage: pellucor-screenshot SAMPLES_DIR OUTPUT.ppm
// The picture is a binary PPM; scripts/screenshot.sh turns it into docs/main-window.png.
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
  if (argc != 3) {
    std::fprintf(stderr, "usage: pellucor-screenshot SAMPLES_DIR OUTPUT.ppm\n");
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
  const struct {
    LONG account;
    const char* file;
  } registers[] = {{2, "gold-card.csv"}, {3, "wallet.csv"}, {0, "household-checking.csv"}};
  for (const auto& reg : registers) {
    Select(reg.account);
    ChooseInNextFileDialog(samples + "/" + reg.file);
    Press(pellucor::kIdLoadTransactions);
  }

  const bool written = WritePpm(pm::test::Grab(hwndFrame), argv[2]);
  pellucor::ReleaseAccountTable();
  pellucor::EndProgram();
  if (!written) {
    std::fprintf(stderr, "pellucor-screenshot: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
