#include "widgets/mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QStackedWidget>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace plendra {

namespace {

// Whether text already marks a mnemonic: a single "&" ("&&" is an ampersand shown).
std::optional<qsizetype> MarkedLetter(const QString& text) {
    for (qsizetype at = 0; at + 1 < text.size(); ++at) {
        if (text[at] == u'&') {
            if (text[at + 1] != u'&') {
                return at + 1;
            }
            ++at;
        }
    }
    return std::nullopt;
}

// The places in text that could take the mnemonic, best first: the first letters of words,
// then the other letters, then digits ("Доп. инф. 1").
std::vector<qsizetype> MnemonicPlaces(const QString& text) {
    std::vector<qsizetype> wordStarts;
    std::vector<qsizetype> others;
    std::vector<qsizetype> digits;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at].isDigit()) {
            digits.push_back(at);
        } else if (text[at].isLetter()) {
            const bool startsWord = at == 0 || !text[at - 1].isLetterOrNumber();
            (startsWord ? wordStarts : others).push_back(at);
        }
    }
    wordStarts.insert(wordStarts.end(), others.begin(), others.end());
    wordStarts.insert(wordStarts.end(), digits.begin(), digits.end());
    return wordStarts;
}

// The mnemonics of texts that show together. Each text takes its best place whose letter is
// free; a text left without one takes a letter from another text that can move to a further
// letter of its own, so that as many texts as the letters allow get one. Letters already
// taken, by texts that have their mnemonic or by others that show beside the group, stay taken.
class MnemonicGroup {
  public:
    explicit MnemonicGroup(QSet<QChar> taken = {}) : taken_(std::move(taken)) {}

    void Add(const QString& text, std::function<void(const QString&)> setText) {
        if (text.isEmpty()) {
            return;
        }
        if (const std::optional<qsizetype> marked = MarkedLetter(text)) {
            taken_.insert(text[*marked].toLower());
            return;
        }
        texts_.push_back({text, MnemonicPlaces(text), std::move(setText), std::nullopt});
    }

    // Gives the letters and marks them in the texts.
    void Assign() {
        for (std::size_t text = 0; text < texts_.size(); ++text) {
            for (const qsizetype at : texts_[text].places) {
                const QChar letter = Letter(text, at);
                if (!taken_.contains(letter) && !owners_.contains(letter)) {
                    Give(text, at);
                    break;
                }
            }
        }
        for (std::size_t text = 0; text < texts_.size(); ++text) {
            if (!texts_[text].place) {
                QSet<QChar> tried;
                TakeFromOthers(text, tried);
            }
        }
        for (const Text& text : texts_) {
            if (text.place) {
                QString marked = text.text;
                marked.insert(*text.place, u'&');
                text.setText(marked);
            }
        }
    }

    QSet<QChar> Taken() const {
        QSet<QChar> taken = taken_;
        for (auto owner = owners_.begin(); owner != owners_.end(); ++owner) {
            taken.insert(owner.key());
        }
        return taken;
    }

  private:
    struct Text {
        QString text;
        std::vector<qsizetype> places;
        std::function<void(const QString&)> setText;
        std::optional<qsizetype> place;
    };

    QChar Letter(std::size_t text, qsizetype at) const { return texts_[text].text[at].toLower(); }

    void Give(std::size_t text, qsizetype at) {
        texts_[text].place = at;
        owners_.insert(Letter(text, at), text);
    }

    // A letter for text, moving the texts that hold its letters on to others of their own.
    bool TakeFromOthers(std::size_t text, QSet<QChar>& tried) {
        for (const qsizetype at : texts_[text].places) {
            const QChar letter = Letter(text, at);
            if (taken_.contains(letter) || tried.contains(letter)) {
                continue;
            }
            tried.insert(letter);
            const auto owner = owners_.constFind(letter);
            if (owner == owners_.constEnd() || TakeFromOthers(*owner, tried)) {
                Give(text, at);
                return true;
            }
        }
        return false;
    }

    QSet<QChar> taken_;
    std::vector<Text> texts_;
    QHash<QChar, std::size_t> owners_;
};

// The letters the items took.
QSet<QChar> GiveMenuMnemonics(const QList<QAction*>& actions) {
    MnemonicGroup group;
    for (QAction* action : actions) {
        if (!action->isSeparator()) {
            group.Add(action->text(), [action](const QString& text) { action->setText(text); });
        }
    }
    group.Assign();
    return group.Taken();
}

// The page of a page control or stack that button lies on, or nullptr for one outside pages.
QWidget* PageOf(QWidget* button, const QWidget& window) {
    for (QWidget* widget = button; widget != nullptr && widget != &window;
         widget = widget->parentWidget()) {
        if (qobject_cast<QStackedWidget*>(widget->parentWidget()) != nullptr) {
            return widget;
        }
    }
    return nullptr;
}

void AddButtons(MnemonicGroup& group, const std::vector<QAbstractButton*>& buttons) {
    for (QAbstractButton* button : buttons) {
        group.Add(button->text(), [button](const QString& text) { button->setText(text); });
    }
    group.Assign();
}

void GiveButtonMnemonics(QWidget& window, const QSet<QChar>& menuBar) {
    std::vector<QAbstractButton*> outside;
    std::map<QWidget*, std::vector<QAbstractButton*>> onPages;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        // Tool buttons show pictures, with their text as a hint.
        if (qobject_cast<QToolButton*>(button) != nullptr || button->text().isEmpty()) {
            continue;
        }
        if (QWidget* page = PageOf(button, window)) {
            onPages[page].push_back(button);
        } else {
            outside.push_back(button);
        }
    }
    MnemonicGroup always(menuBar);
    AddButtons(always, outside);
    for (const auto& [page, buttons] : onPages) {
        MnemonicGroup group(always.Taken());
        AddButtons(group, buttons);
    }
}

}  // namespace

void GiveMnemonics(QWidget& window) {
    // Alt and a letter of the menu bar opens its menu wherever the focus is in the window: the
    // buttons keep clear of those letters.
    QSet<QChar> menuBar;
    for (QMenuBar* bar : window.findChildren<QMenuBar*>()) {
        menuBar.unite(GiveMenuMnemonics(bar->actions()));
    }
    GiveButtonMnemonics(window, menuBar);
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        GiveMenuMnemonics(menu->actions());
    }
}

}  // namespace plendra
