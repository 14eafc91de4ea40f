#pragma once

class QWidget;

namespace plendra {

// Gives every button of window and every item of its menus a mnemonic (Alt and a letter of
// its text, underlined), unique among what shows at one time: among a menu's items, and among
// a window's buttons, those of each page of a page control or a stack of pages apart (they
// never show together) but none taking a letter of the buttons outside the pages or of the
// window's menu bar. The first
// letter of a word is preferred, then any other, then a digit; as many texts as their letters
// allow get one. A text that has a mnemonic keeps it.
void GiveMnemonics(QWidget& window);

}  // namespace plendra
