#pragma once

#include "storage/result.h"
#include "storage/settings_lines.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

class QGridLayout;
class QGroupBox;
class QHideEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QTabWidget;

namespace plendra {

class TForm1;

// One colour of the settings window, as a colour dialog holds it: the colour it opens with and
// keeps when the user confirms a new one. Its object name is the design name ("CDContT").
class ColourChoice : public QObject {
    Q_OBJECT
  public:
    ColourChoice(const QString& name, QObject* parent);
    std::uint32_t colour = 0;
};

// "Настройки": the editor of header lines 0-61. Every showing copies the header block into the
// controls; "OK" and "Применить" write them back, save and apply them to the main window.
class TForm2 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm2(TForm1& main);

    // Header block to controls; false when a line could not be read (the error box was shown
    // and the controls are as they were).
    bool LoadSettingsControls();
    // Dialog colours to the sample panels.
    void ShowColourSamples();
    // Controls to header lines 0-61, saved, then applied to the main window. On any error the
    // header block, the file and the main window stay as they were and the error is shown.
    bool StoreSettings();

    // What a sound field shows for the standard sound, stored as "0".
    static QString StandardSoundText();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    // A colour sample: the background from one colour, the text from another where it has one.
    struct Sample {
        QLabel* panel;
        ColourChoice* background;
        ColourChoice* text;
    };

    QWidget* MakeGeneralPage();
    QWidget* MakeContactsPage();
    QWidget* MakeNotesPage();
    QWidget* MakeCalendarPage();
    QWidget* MakeLinksPage();
    QWidget* MakeTasksPage();
    QWidget* MakeSignalsPage();
    QGroupBox* MakeListColours(const QString& title, const QString& textColour,
                               const QString& backgroundColour, const QString& sampleText,
                               QWidget* parent);
    QGroupBox* MakeWidths(const QString& title, const std::vector<QString>& fields,
                          const std::vector<QString>& captions, QWidget* parent);
    QGroupBox* MakeSoundGroup(const QString& title, const QString& field, bool anyName,
                              QWidget* parent);
    QPushButton* MakeColourButton(const QString& caption, ColourChoice* colour, QWidget* parent);
    QLabel* MakeSample(const QString& text, ColourChoice* background, ColourChoice* textColour,
                       QWidget* parent);
    ColourChoice* Colour(const QString& name);

    Result<SettingValues> ControlValues() const;
    void ShowControlValues(const SettingValues& values);
    void ChooseColour(ColourChoice& colour);
    void ChooseSound(QLineEdit& field, bool anyName);
    void TestSound(const QLineEdit& field);
    void StopSound();

    TForm1& main_;
    QTabWidget* PageControl1 = nullptr;
    std::vector<Sample> samples_;
};

}  // namespace plendra
