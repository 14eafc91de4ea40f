#pragma once

#include <Qt>

class QWidget;

namespace plendra {

// The frame of the program's small windows: a title bar with only a close button, kept above
// other windows.
inline constexpr Qt::WindowFlags kSmallWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
    Qt::WindowStaysOnTopHint;

// Moves the window so that its frame is centred on the available area of its screen.
void CentreOnScreen(QWidget& window);

}  // namespace plendra
