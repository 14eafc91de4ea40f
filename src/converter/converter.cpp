/*
 * Builds the converter window and keeps its edits in step: a key release or a paste in a number
 * edit hands its text to the conversion functions, and the texts they return go into the other
 * edits of the page. A number edit is registered with a role when it is built, and that role
 * decides its filter and what it recomputes, so one event filter serves every page. The currency
 * page also depends on rates_, which is read from the rates file when the program shows the window
 * and replaced after a successful save.
 */
#include "converter/converter.h"

#include "converter/decimal_number.h"
#include "converter/quantity_conversion.h"
#include "converter/unit_pages.h"
#include "widgets/cp1251.h"
#include "widgets/field_input.h"
#include "widgets/show_error.h"
#include "widgets/window_placement.h"

#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace plendra {
namespace {

// The length is passed along because a string_view need not end in a null character.
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A string and not a char, since a locale's separator may take several bytes in UTF-8. The
// constructor reads it once, so filtering, parsing and output agree on one separator for the life
// of the window.
std::string DecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? std::string(".") : point.toStdString();
}

QLabel* BuddyLabel(const QString& caption, QLineEdit* edit, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setBuddy(edit);
    return label;
}

}  // namespace

// The window has no parent, so no other QObject deletes it. The services and the main window are
// only referred to here and must stay valid as long as this window uses them.
TForm19::TForm19(const Services& services, QWidget* mainWindow)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      services_(services),
      mainWindow_(mainWindow),
      separator_(DecimalSeparator()) {
    setWindowTitle(QStringLiteral("Конвертер величин"));
    pages_ = new QTabWidget(this);
    pages_->setElideMode(Qt::ElideNone);
    // The currency page takes tab 0, so quantity page i sits on tab i + 1; EditRole::page holds i,
    // not the tab index.
    pages_->addTab(BuildCurrencyPage(), QStringLiteral("Деньги"));
    const std::vector<QuantityPage>& quantities = QuantityPages();
    QList<QLabel*> unitLabels;
    for (std::size_t i = 0; i < quantities.size(); ++i) {
        pages_->addTab(BuildQuantityPage(i, quantities[i], unitLabels),
                       FromUtf8(quantities[i].caption));
    }
    // One label width on every quantity page, so the edits do not jump between tabs.
    int labelWidth = 0;
    // The widest label is known only after the last page is built, hence two passes: hints of 40,
    // 65 and 52 give 65 to all three.
    for (const QLabel* label : unitLabels) {
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    }
    for (QLabel* label : unitLabels) {
        label->setMinimumWidth(labelWidth);
    }
    pages_->setCurrentIndex(0);

    auto* layout = new QVBoxLayout;
    layout->addWidget(pages_);
    SetScrollingContent(*this, layout);
}

// Registers the edit under its name, which is how SetTexts finds it. Names must differ across all
// pages, since a second insert under the same name would replace the first edit in edits_. Without
// a role an edit takes text unfiltered and recomputes nothing; a role with Recompute::None still
// filters.
QLineEdit* TForm19::AddEdit(const QString& name, QWidget* parent, std::optional<EditRole> role) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edits_.insert(name, edit);
    if (role) {
        roles_.insert(edit, *role);
        edit->installEventFilter(this);
        // Typed or pasted, a digit, a minus where the edit is signed and one decimal separator
        // (a full stop or a comma becomes it) enter; anything else is swallowed.
        SetFieldInput(
            edit,
            {.characterRule = [this, sign = role->sign](const QString& text, QChar character) {
                // With "," as separator and "1" in the edit, a typed "." enters as ","; once the
                // text is "1,5" a further "." or "," is swallowed.
                const std::optional<std::string> entered =
                    FilterTypedCharacter(text.toStdString(), character.unicode(), separator_, sign);
                return entered ? std::optional(QString::fromStdString(*entered)) : std::nullopt;
            }});
        // A paste from the context menu or a drop recomputes as a key would.
        connect(edit, &QLineEdit::textEdited, this, [this, edit] {
            // While a key is down its release will recompute through eventFilter, so recomputing
            // here as well would do the work twice and could show the same error twice.
            if (keysDown_.isEmpty()) {
                RecomputeFrom(edit, roles_.value(edit));
            }
        });
    }
    return edit;
}

QWidget* TForm19::BuildCurrencyPage() {
    auto* page = new QWidget(pages_);
    auto* layout = new QVBoxLayout(page);

    auto* amounts = new QGridLayout;
    for (std::size_t n = 0; n < kAmountEdits.size(); ++n) {
        // The index follows kAmountEdits, which is what RecomputeAmounts expects: 0 is roubles, 1
        // to 4 the currencies.
        EditRole role;
        role.recompute = EditRole::Recompute::Amounts;
        role.index = n;
        QLineEdit* edit = AddEdit(FromUtf8(kAmountEdits[n]), page, role);
        QLabel* label = nullptr;
        if (n == 0) {
            label = BuddyLabel(QStringLiteral("руб."), edit, page);
        } else {
            label = BuddyLabel(QStringLiteral("валюта %1,").arg(n), edit, page);
            label->setObjectName(QStringLiteral("v%1").arg(n));
            // Roubles have a fixed caption and no slot here, so the label of row 1 goes to slot 0
            // and that of row 4 to slot 3.
            currencyLabels_[n - 1] = label;
        }
        amounts->addWidget(label, int(n), 0);
        amounts->addWidget(edit, int(n), 1);
    }
    layout->addLayout(amounts);

    auto* ratesBox = new QGroupBox(QStringLiteral("Курсы валют"), page);
    auto* rates = new QGridLayout(ratesBox);
    for (std::size_t n = 0; n < kCurrencies; ++n) {
        const int row = int(n);
        // The default role filters the rate as an unsigned number but recomputes nothing: amounts
        // follow rates_, which a typed rate reaches only through a save.
        QLineEdit* rate = AddEdit(QStringLiteral("c%1").arg(n + 1), ratesBox, EditRole{});
        QLineEdit* sign = AddEdit(QStringLiteral("s%1").arg(n + 1), ratesBox, std::nullopt);
        rates->addWidget(BuddyLabel(QStringLiteral("Валюта %1").arg(n + 1), rate, ratesBox), row,
                         0);
        rates->addWidget(rate, row, 1);
        rates->addWidget(BuddyLabel(QStringLiteral("руб. за единицу, знак:"), sign, ratesBox), row,
                         2);
        rates->addWidget(sign, row, 3);
        rateEdits_[n] = rate;
        signEdits_[n] = sign;
    }
    auto* save = new QPushButton(QStringLiteral("Сохранить"), ratesBox);
    save->setObjectName(QStringLiteral("Button1"));
    connect(save, &QPushButton::clicked, this, &TForm19::Button1Click);
    rates->addWidget(save, int(kCurrencies), 3, Qt::AlignRight);
    layout->addWidget(ratesBox);
    layout->addStretch();
    return page;
}

QWidget* TForm19::BuildQuantityPage(std::size_t pageIndex, const QuantityPage& quantity,
                                    QList<QLabel*>& labels) {
    auto* page = new QWidget(pages_);
    auto* layout = new QFormLayout(page);
    for (std::size_t unit = 0; unit < quantity.units.size(); ++unit) {
        EditRole role;
        role.sign = quantity.units[unit].sign;
        role.recompute = EditRole::Recompute::QuantityPage;
        role.page = pageIndex;
        role.index = unit;
        QLineEdit* edit = AddEdit(FromUtf8(quantity.units[unit].name), page, role);
        QLabel* label = BuddyLabel(FromUtf8(quantity.units[unit].caption), edit, page);
        labels.append(label);
        layout->addRow(label, edit);
    }
    return page;
}

// Recomputes on release because the filter sees a press before the edit has handled it; by the
// release the text has changed. The base class result is returned, so the edit still gets its
// keys.
bool TForm19::eventFilter(QObject* watched, QEvent* event) {
    const auto role = roles_.constFind(watched);
    if (role == roles_.constEnd()) {
        return QWidget::eventFilter(watched, event);
    }
    auto* edit = static_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::KeyPress) {
        // The characters are filtered by the edit's input rule; the editing, selection,
        // clipboard and undo keys work as in any field.
        keysDown_.insert(static_cast<QKeyEvent*>(event)->key());
    } else if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Every key counts, navigation and modifiers too; a held key counts once, when let go.
        if (!key->isAutoRepeat() && keysDown_.remove(key->key())) {
            RecomputeFrom(edit, *role);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// All or nothing: on an error the other edits keep their texts.
void TForm19::RecomputeFrom(QLineEdit* edit, const EditRole& role) {
    const std::string text = edit->text().toStdString();
    // Only a starting value; both cases that go on to SetTexts replace it.
    Result<EditTexts> texts = EditTexts{};
    switch (role.recompute) {
        case EditRole::Recompute::None:
            return;
        case EditRole::Recompute::QuantityPage:
            texts = RecomputeQuantityPage(QuantityPages()[role.page], role.index, text, separator_);
            break;
        case EditRole::Recompute::Amounts:
            texts = RecomputeAmounts(role.index, text, rates_, separator_);
            break;
    }
    if (!texts) {
        ShowError(texts.Error());
        return;
    }
    SetTexts(*texts);
}

// Each name must be one registered by AddEdit, as value() gives a null pointer for any other.
// setText does not emit textEdited, so writing results starts no further recomputation.
void TForm19::SetTexts(const EditTexts& texts) {
    for (const EditText& text : texts) {
        edits_.value(FromUtf8(text.edit))->setText(FromUtf8(text.text));
    }
}

// A spontaneous event comes from the window system, as when a minimised window is restored; the
// typed rates must not be overwritten from the file then.
void TForm19::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) {
        return;
    }
    // All tabs stay in sight: the window is made wide enough for them, and only on a screen too
    // narrow for that is it as wide as the screen, scrolling them.
    const int room = RoomOnScreen(*this).width();
    // Scroll buttons are turned off before measuring so that the wanted width counts every tab. If
    // 1500 is wanted and there is room for 1366, they come back and 1366 is passed on.
    pages_->setUsesScrollButtons(false);
    const bool tooNarrow = WantedSize(*this).width() > room;
    pages_->setUsesScrollButtons(tooNarrow);
    PlaceOnScreen(*this, tooNarrow ? room : 0);
    if (mainWindow_) {
        mainWindow_->setEnabled(false);
    }
    // Last, because it may open a message box, and by then the window is placed and the main
    // window disabled.
    LoadRates();
}

// Undoes the disabling of showEvent, under the same test, so minimising does not enable the main
// window.
void TForm19::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous() && mainWindow_) {
        mainWindow_->setEnabled(true);
    }
}

std::filesystem::path TForm19::RatesFile() const {
    return std::filesystem::path(
               QFile::encodeName(services_.paths.CurrentDirectory()).toStdString()) /
           kRatesFileName;
}

void TForm19::LoadRates() {
    const LoadedRates loaded = LoadRatesFile(RatesFile(), separator_);
    for (std::size_t line = 0; line < loaded.lines.size(); ++line) {
        QLineEdit* edit = line % 2 == 0 ? rateEdits_[line / 2] : signEdits_[line / 2];
        edit->setText(FromCp1251(loaded.lines[line]));
    }
    UpdateCurrencyCaptions();
    // Assigned even when unset, so that amounts are not computed from rates of an earlier showing.
    rates_ = loaded.rates;
    if (!rates_) {
        Inform(kRatesDamagedMessage);
    }
}

// Checks everything before writing, and changes the captions and rates_ only after the write
// succeeded, so a failed save leaves the converter on its former rates.
void TForm19::Button1Click() {
    std::array<std::string, kCurrencies> rateTexts;
    QString allTexts;
    for (std::size_t n = 0; n < kCurrencies; ++n) {
        rateTexts[n] = rateEdits_[n]->text().toStdString();
        allTexts += rateEdits_[n]->text() + signEdits_[n]->text();
    }
    const Result<CurrencyRates> held = RatesForSaving(rateTexts, separator_);
    if (!held) {
        ShowError(held.Error());
        return;
    }
    // The file holds Windows-1251 text; a sign it cannot hold would come back as "?".
    const QString unencodable = UnencodableCharacters(allTexts);
    if (!unencodable.isEmpty()) {
        Inform(QStringLiteral("Эти символы нельзя сохранить в файле курсов валют: %1")
                   .arg(unencodable)
                   .toStdString());
        return;
    }
    RateTexts texts;
    for (std::size_t n = 0; n < kCurrencies; ++n) {
        texts.rates[n] = ToCp1251(rateEdits_[n]->text());
        texts.signs[n] = ToCp1251(signEdits_[n]->text());
    }
    const Result<void> saved = SaveRatesFile(RatesFile(), texts);
    if (!saved) {
        ShowError(saved.Error());
        return;
    }
    UpdateCurrencyCaptions();
    rates_ = *held;
    Inform(kRatesSavedMessage);
}

// Reads the sign edits, so it must run after they are filled.
void TForm19::UpdateCurrencyCaptions() {
    for (std::size_t n = 0; n < kCurrencies; ++n) {
        currencyLabels_[n]->setText(QStringLiteral("валюта %1, ").arg(n + 1) +
                                    signEdits_[n]->text());
    }
}

void TForm19::Inform(std::string_view message) {
    // Keys held now are let go in the box, or after it in an edit that never saw them pressed.
    keysDown_.clear();
    services_.messages.Inform(this, FromUtf8(message));
}

void TForm19::ShowError(const Error& error) {
    keysDown_.clear();
    // Qualified, because the plain name would find this member function instead of the free one.
    plendra::ShowError(services_.messages, this, error);
}

}  // namespace plendra
