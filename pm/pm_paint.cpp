// Painting: the client paints inside its Qt paint event, through a presentation space that holds
// the active painter.
#include <QCoreApplication>
#include <QEventLoop>
#include <QPainter>
#include <QWidget>
#include <array>

#include "pm/pm_internal.h"

namespace pm {
namespace {

// The default logical colour table, used until GpiCreateLogColorTable switches to RGB.
constexpr std::array<std::uint32_t, 16> kDefaultColours = {
    0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0x000000,
    0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0xCCCCCC,
};

// In RGB mode the low 24 bits are the colour, so 0xFF0000 is red. Otherwise the value is an index
// into the table: 2 gives the same red. Outside the table, -2 is white and other values are black;
// in RGB mode -2 has no such meaning.
QColor ColourOf(const PresentationSpace& ps, LONG colour) {
  if (ps.rgb) {
    return QColor::fromRgb(static_cast<QRgb>(colour) & 0xFFFFFFu);
  }
  if (colour >= 0 && colour < static_cast<LONG>(kDefaultColours.size())) {
    return QColor::fromRgb(kDefaultColours[static_cast<std::size_t>(colour)]);
  }
  return colour == -2 ? QColor(Qt::white) : QColor(Qt::black);
}

// A layer rectangle (y upward, right and top exclusive) in Qt's top-left coordinates, in a window
// height Qt pixels high whose layer pixels are scale Qt pixels.
QRect ToQt(const RECTL& r, int height, double scale) {
  // Each edge is converted by itself and the size taken from the results, so rectangles that share
  // an edge still meet after scaling. At height 100 and scale 1, yBottom 10 and yTop 30 become top
  // 70 and bottom 90, a height of 20.
  const int left = ToQtPixels(r.xLeft, scale);
  const int right = ToQtPixels(r.xRight, scale);
  const int top = height - ToQtPixels(r.yTop, scale);
  const int bottom = height - ToQtPixels(r.yBottom, scale);
  return QRect(left, top, right - left, bottom - top);
}

// The layer rectangle that covers a Qt rectangle.
RECTL ToLayer(const QRect& r, int height, double scale) {
  // Low edges take the layer pixel that holds them and high edges round to cover, so no part of
  // the Qt area is lost. left + width is used because QRect::right() lies one pixel short of the
  // exclusive edge.
  return RECTL{ToLayerPixels(r.left(), scale),
               ToLayerPixels(height - (r.top() + r.height()), scale),
               ToLayerLength(r.left() + r.width(), scale), ToLayerLength(height - r.top(), scale)};
}

}  // namespace
}  // namespace pm

using pm::Find;
using pm::State;

BOOL WinQueryWindowRect(HWND hwnd, RECTL* prclDest) {
  const pm::Window* w = Find(hwnd);
  const QWidget* widget = w != nullptr ? w->widget.data() : nullptr;
  if (widget == nullptr || prclDest == nullptr) {
    return FALSE;
  }
  // The size comes from the widget as it is now, not from cx and cy in the record, and is turned
  // back into layer pixels.
  const double scale = pm::ScaleOf(hwnd);
  *prclDest = RECTL{0, 0, pm::ToLayerLength(widget->width(), scale),
                    pm::ToLayerLength(widget->height(), scale)};
  return TRUE;
}

// Returns a handle to a new presentation space even outside a paint; it then has no painter, and
// drawing through it succeeds without effect. The colour mode starts as indexed each time, so a
// program that wants RGB must call GpiCreateLogColorTable after every WinBeginPaint.
HPS WinBeginPaint(HWND hwnd, HPS /*hps*/, RECTL* prclPaint) {
  pm::Layer& s = State();
  const pm::Window* w = Find(hwnd);
  if (w == nullptr) {
    return NULLHANDLE;
  }
  pm::PresentationSpace ps;
  ps.hwnd = hwnd;
  const QWidget* widget = w->widget.data();
  ps.height = widget != nullptr ? widget->height() : 0;
  ps.scale = pm::ScaleOf(hwnd);
  QRect update;
  // Searched from the newest session back, so a nested paint of the same window gets its own
  // painter. The painter is only borrowed from the session.
  for (auto it = s.paints.rbegin(); it != s.paints.rend(); ++it) {
    if (it->hwnd == hwnd) {
      ps.painter = it->painter;
      ps.height = it->height;
      update = it->update;
      break;
    }
  }
  // Without a session the update area is null and the program gets an empty rectangle.
  if (prclPaint != nullptr) {
    *prclPaint = update.isNull() ? RECTL{0, 0, 0, 0} : pm::ToLayer(update, ps.height, ps.scale);
  }
  const HPS handle = pm::NewHandle();
  s.spaces.emplace(handle, ps);
  return handle;
}

// Drops the record only; the painter is left alone. A second call with the same handle returns
// FALSE.
BOOL WinEndPaint(HPS hps) {
  return State().spaces.erase(hps) > 0 ? TRUE : FALSE;
}

BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG /*lStart*/,
                            LONG /*lCount*/, const LONG* /*alTable*/) {
  const auto it = State().spaces.find(hps);
  if (it == State().spaces.end()) {
    return FALSE;
  }
  // LCOLF_RGB wins even when LCOL_RESET is also given. Another format without the reset flag
  // leaves the mode as it was.
  if (lFormat == LCOLF_RGB) {
    it->second.rgb = true;
  } else if ((flOptions & LCOL_RESET) != 0) {
    it->second.rgb = false;
  }
  return TRUE;
}

BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor) {
  const auto it = State().spaces.find(hps);
  if (it == State().spaces.end() || prcl == nullptr) {
    return FALSE;
  }
  const pm::PresentationSpace& ps = it->second;
  if (ps.painter != nullptr) {
    ps.painter->fillRect(pm::ToQt(*prcl, ps.height, ps.scale), pm::ColourOf(ps, lColor));
  }
  return TRUE;
}

BOOL WinInvalidateRegion(HWND hwnd, HRGN /*hrgn*/, BOOL fIncludeChildren) {
  const pm::Window* w = Find(hwnd);
  QWidget* widget = w != nullptr ? w->widget.data() : nullptr;
  if (widget == nullptr) {
    return FALSE;
  }
  // update() only schedules a paint, so several calls before the next event loop pass can merge
  // into one.
  widget->update();
  if (fIncludeChildren != FALSE) {
    for (QWidget* child : widget->findChildren<QWidget*>()) {
      child->update();
    }
  }
  return TRUE;
}

BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren) {
  const pm::Window* w = Find(hwnd);
  QWidget* widget = w != nullptr ? w->widget.data() : nullptr;
  if (widget == nullptr) {
    return FALSE;
  }
  if (prcl == nullptr) {
    return WinInvalidateRegion(hwnd, NULLHANDLE, fIncludeChildren);
  }
  // The rectangle counts from the window's bottom, so it is flipped with the present widget
  // height. Child widgets below are marked whole, even those outside it.
  widget->update(pm::ToQt(*prcl, widget->height(), pm::ScaleOf(hwnd)));
  if (fIncludeChildren != FALSE) {
    for (QWidget* child : widget->findChildren<QWidget*>()) {
      child->update();
    }
  }
  return TRUE;
}

BOOL WinUpdateWindow(HWND hwnd) {
  QWidget* top = pm::TopLevelWidget(hwnd);
  if (top == nullptr) {
    return FALSE;
  }
  // What the window system says is uncovered arrives as events: take them (but no input), then
  // paint the window whole.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // repaint() paints before it returns, unlike update(). For a child window it is the whole
  // top-level window that is painted.
  top->repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return TRUE;
}
