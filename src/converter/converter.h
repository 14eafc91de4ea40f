#pragma once

#include "converter/currency.h"
#include "converter/key_filter.h"
#include "widgets/services.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QWidget>

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QLineEdit;
class QTabWidget;

namespace plendra {

struct QuantityPage;

// The converter window: the currency page "Деньги" and ten pages of physical quantities, each
// edit rewriting the other edits of its page as the user types. Created once and only shown
// and hidden; while it is shown the main window is disabled.
class TForm19 : public QWidget {
    Q_OBJECT

  public:
    TForm19(const Services& services, QWidget* mainWindow);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    // What an edit does with keys: its filter, and what its key release recomputes.
    struct EditRole {
        enum class Recompute { None, QuantityPage, Amounts };
        NumberSign sign = NumberSign::Unsigned;
        Recompute recompute = Recompute::None;
        std::size_t page = 0;   // quantity page index
        std::size_t index = 0;  // unit of the quantity page, or index into kAmountEdits
    };

    QWidget* BuildCurrencyPage();
    QWidget* BuildQuantityPage(std::size_t pageIndex, const QuantityPage& page,
                               QList<QLabel*>& labels);
    QLineEdit* AddEdit(const QString& name, QWidget* parent, std::optional<EditRole> role);

    void RecomputeFrom(QLineEdit* edit, const EditRole& role);
    void SetTexts(const EditTexts& texts);

    void LoadRates();
    void Button1Click();
    void UpdateCurrencyCaptions();
    std::filesystem::path RatesFile() const;

    // The two ways this window's messages become boxes: a fixed text in the plain box, and an
    // error in the box its kind asks for (a text that is no number, a failed write: the error
    // box). Keys held when the box opens count as let go.
    void Inform(std::string_view message);
    void ShowError(const Error& error);

    const Services& services_;
    QWidget* mainWindow_;
    std::string separator_;
    QTabWidget* pages_ = nullptr;
    QHash<QString, QLineEdit*> edits_;
    QHash<QObject*, EditRole> roles_;
    // Keys pressed in this window's number edits and not yet let go. A release whose press went
    // elsewhere (the Enter that closed a message box) is no keystroke in the edit.
    QSet<int> keysDown_;
    std::array<QLineEdit*, kCurrencies> rateEdits_{};
    std::array<QLineEdit*, kCurrencies> signEdits_{};
    std::array<QLabel*, kCurrencies> currencyLabels_{};
    std::optional<CurrencyRates> rates_;
};

}  // namespace plendra
