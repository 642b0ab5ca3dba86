// The Qt widgets behind the layer's windows. Each turns Qt input into messages for its window's
// procedure chain and lets the default procedures reach the widget's own Qt behaviour.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QWidget>

#include "pm/pm.h"

namespace pm {

// A window of a registered class (also the client of a frame): paints through WM_PAINT, reports
// its size with WM_SIZE and keys with WM_CHAR, and lays out its children bottom-up.
class ClientWidget : public QWidget {
 public:
  ClientWidget(HWND hwnd, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  HWND hwnd_;
};

// Qt window flags for a top-level window of this type (Qt::Window for a frame, Qt::Dialog for a
// dialog) with the decorations that the FCF_* frame flags ask for (title bar, system menu with its
// close button, minimise and maximise buttons), and no others.
Qt::WindowFlags TopLevelFlags(Qt::WindowType type, ULONG frame_flags);

// A standard frame window. Closing it asks the client (WM_CLOSE); it never closes by itself.
class FrameWidget : public QMainWindow {
 public:
  explicit FrameWidget(HWND hwnd, QWidget* parent = nullptr);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  HWND hwnd_;
};

// A list box. Mouse presses, releases and clicks go through the window procedure as
// WM_BUTTON1DOWN ... WM_BUTTON2CLICK; the default list box procedure hands them back here.
class ListBoxWidget : public QListWidget {
 public:
  ListBoxWidget(HWND hwnd, QWidget* parent);

  // Qt's own handling, for the default procedure.
  void BaseMouse(QMouseEvent* event);
  // The Qt event being routed now, so the default procedure can pass the real one on.
  QMouseEvent* current_event() const { return current_event_; }
  // Converts between viewport coordinates and list box coordinates (y upward).
  QPoint ToViewport(LONG x, LONG y) const;

  // Every line has the same size: as high as the font's line, as wide as the widest line given
  // so far. The list lays its lines out from that one size instead of measuring each line, which
  // keeps appending tens of thousands of lines fast.
  void NoteLines(const QStringList& lines);
  void ForgetLines();
  QSize LineSize() const;
  // The heading line above the lines (empty: none).
  void SetHeading(const QString& heading);
  QString Heading() const { return heading_ != nullptr ? heading_->text() : QString(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Route(QMouseEvent* event, ULONG msg);
  void PlaceHeading();

  HWND hwnd_;
  QMouseEvent* current_event_ = nullptr;
  bool press_inside_[2] = {false, false};
  qsizetype widest_chars_ = 0;  // the longest line given, in characters
  int widest_pixels_ = 0;       // its width
  QLabel* heading_ = nullptr;   // the heading line, while there is one
};

// A push button. Space, Enter and the mouse click it; Esc goes on to the dialog.
class ButtonWidget : public QPushButton {
 public:
  explicit ButtonWidget(QWidget* parent);
  bool from_mouse() const { return from_mouse_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool from_mouse_ = false;
};

// A dialog window (WinDlgBox and WinFileDlg): keys become WM_CHAR for the dialog procedure,
// closing it sends WM_CLOSE, children are laid out bottom-up.
class DialogWidget : public QWidget {
 public:
  DialogWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  HWND hwnd_;
};

}  // namespace pm
