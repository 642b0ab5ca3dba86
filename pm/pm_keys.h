// Keys and accelerators (pm_keys.cpp).
#pragma once

#include <QString>
#include <Qt>

#include "pm/pm.h"

class QKeyEvent;
class QWidget;

namespace pm {

// Key translation between Qt and VK_* codes (0 when there is none).
ULONG VirtualKeyFromQt(int qt_key);
int QtKeyFromVirtualKey(ULONG vk);

// WM_CHAR parameters for a Qt key press; false when the key means nothing to a program.
bool CharParams(const QKeyEvent* event, MPARAM* mp1, MPARAM* mp2);

// Applies the frame accelerators to a key press; true when one matched.
bool TranslateAccelerator(QWidget* receiver, int qt_key, Qt::KeyboardModifiers modifiers,
                          const QString& text);
// Puts the accelerators in front of every key press of the application (once).
void InstallInputFilter();

}  // namespace pm
