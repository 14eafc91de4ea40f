#pragma once

#include <Qt>

class QLineEdit;
class QWidget;

namespace plendra {

// The frame of the login window: a title bar without buttons, kept above other windows.
inline constexpr Qt::WindowFlags kTitleOnlyWindowFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint;

// The frame of the program's small windows: a title bar with only a close button, kept above
// other windows.
inline constexpr Qt::WindowFlags kSmallWindowFlags =
    kTitleOnlyWindowFlags | Qt::WindowCloseButtonHint;

// Moves the window so that its frame is centred on the available area of its screen.
void CentreOnScreen(QWidget& window);

// Fixes the window at the size its layout asks for, but at least minimumWidth wide, so that
// its title fits; a window of fixed size cannot be maximized.
void FixSize(QWidget& window, int minimumWidth = 0);

// Escape closes the window, as the close button does.
void CloseOnEscape(QWidget& window);

// A password field: every typed character is shown as "*", whatever the style's own mark.
void ShowTypedAsStars(QLineEdit& field);

}  // namespace plendra
