// main() for the GUI test binaries: a Qt application on the offscreen platform with one screen of
// 1280 x 1024 pixels at 96 dpi (unless the caller chose a platform), a private runtime folder, the
// layer's test behaviour (pm/pm_test.h), then every GoogleTest test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QtGlobal>
#include <cstdlib>
#include <string>

#include "pm/pm_test.h"

namespace {

QtMessageHandler previous_handler = nullptr;

// The offscreen platform says what it cannot do whenever a fixed-size window is shown, a
// window is raised or a menu pops up; none of it matters without a screen.
void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  static const char* const kHarmless[] = {
      "This plugin does not support propagateSizeHints()",
      "This plugin does not support raise()",
      "This plugin does not support grabbing the keyboard",
      "This plugin does not support grabbing the mouse",
  };
  for (const char* harmless : kHarmless) {
    if (message.contains(QLatin1String(harmless))) {
      return;
    }
  }
  if (previous_handler != nullptr) {
    previous_handler(type, context, message);
  }
}

// A private 0700 runtime folder when the environment has none; removed again at exit.
class RuntimeFolder {
 public:
  RuntimeFolder() {
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
      return;
    }
    std::string pattern = "/tmp/pellucor-xdg-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) {
      chmod(pattern.c_str(), S_IRWXU);
      path_ = pattern;
      qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(path_));
    }
  }
  ~RuntimeFolder() {
    if (!path_.empty()) {
      rmdir(path_.c_str());
    }
  }
  RuntimeFolder(const RuntimeFolder&) = delete;
  RuntimeFolder& operator=(const RuntimeFolder&) = delete;

 private:
  std::string path_;
};

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", PM_TEST_PLATFORM);
  }
  const RuntimeFolder runtime_folder;
  previous_handler = qInstallMessageHandler(FilterMessages);
  testing::InitGoogleTest(&argc, argv);
  pm::test::Install();
  int result = 0;
  {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    result = RUN_ALL_TESTS();
    pm::test::Reset();
  }
  return result;
}
