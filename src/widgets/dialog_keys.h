#pragma once

class QPushButton;
class QWidget;

namespace plendra {

// Gives a window the keys of a dialog. Enter (Return or the keypad's Enter) presses the push
// button that has the focus, or else defaultButton, which is drawn as the default one; a field
// that takes Enter itself (a memo, a list that opens its row) keeps it. Escape presses
// cancelButton, or closes the window when it has none. Either button may be null: a window
// without a default button leaves Enter to its fields.
void SetDialogKeys(QWidget& window, QPushButton* defaultButton, QPushButton* cancelButton);

// Enter presses the push button of area that has the focus, as in a dialog, in a window that is
// none (the main window's pages).
void EnterPressesFocusedButton(QWidget& area);

}  // namespace plendra
