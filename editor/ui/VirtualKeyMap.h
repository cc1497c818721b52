#pragma once

#include <Qt>

// The Windows virtual-key number of a Qt key (0 when there is none), and the
// shift state of Qt modifiers and buttons (editor::ShiftStateFlags).
int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers);
unsigned ShiftStateFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
