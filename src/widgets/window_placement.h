#pragma once

#include <QSize>
#include <Qt>

class QLayout;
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

// Moves the window so that its frame is centred on the available area of its screen; a frame
// larger than the area keeps its title bar in sight, at the area's top left.
void CentreOnScreen(QWidget& window);

// Fixes the window at the size its layout asks for, but at least minimumWidth wide, so that
// its title fits, and no larger than its screen's available area leaves beside the frame
// (content laid out with SetScrollingContent scrolls then); a window of fixed size cannot be
// maximized.
void FixSize(QWidget& window, int minimumWidth = 0);

// FixSize and CentreOnScreen, when the window is shown: the screen it shows on, and its content
// as it is then, decide.
void PlaceOnScreen(QWidget& window, int minimumWidth = 0);

// Lays content out as the window's area inside a scroll area, with the row of buttons below it
// when given. The area is as large as its content and shows scroll bars only when the screen
// has less room than that (FixSize); the buttons stay in sight.
void SetScrollingContent(QWidget& window, QLayout* content, QLayout* buttons = nullptr);

// The size the window's layout asks for, its scrolling content's whole size included.
QSize WantedSize(QWidget& window);

// content inside a scroll area that is as large as content and shows scroll bars only where
// parent gives it less room than that; content takes any room beyond.
QWidget* ScrollingWhenTooSmall(QWidget* content, QWidget* parent);

// The room the available area of the window's screen leaves for its client area beside the
// frame (a frame the window system has not drawn yet is estimated).
QSize RoomOnScreen(const QWidget& window);

// The width a title bar needs to show the window's caption whole: the caption in a bold font
// and what the usual window managers put beside it (the icon, the buttons, the margins).
int TitleBarWidth(const QWidget& window);

// Escape closes the window, as the close button does.
void CloseOnEscape(QWidget& window);

// A password field: every typed character is shown as "*", whatever the style's own mark.
void ShowTypedAsStars(QLineEdit& field);

}  // namespace plendra
