/*
 * Fills a tabbed settings window from the database each time it opens and writes the controls back
 * on OK or Apply. The list from SettingLines drives both directions: the kind of a line picks the
 * sort of control, and the control is found by its object name, so the names in that list must
 * match those of the widgets. Values travel as one SettingValues, loaded by LoadSettingsControls,
 * put on screen by ShowControlValues, collected by ControlValues and saved by StoreSettings. A
 * chosen colour is held in a ColourChoice object, from which the samples are painted. The main
 * window stays disabled while this one is open.
 */
#include "app/settings.h"

#include "app/colour_mapping.h"
#include "app/database_encryption.h"
#include "app/main_form.h"
#include "storage/database_text.h"
#include "widgets/cp1251.h"
#include "widgets/dialog_keys.h"
#include "widgets/path_conversion.h"
#include "widgets/show_error.h"
#include "widgets/storable_text.h"
#include "widgets/window_placement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace plendra {

namespace {

// The sound-file dialogs offer wave files only.
const QString kSoundFilter = QStringLiteral("Wav (*.wav)");

// The length is passed along because a string_view need not end in a zero character.
QString Name(std::string_view designName) {
    return QString::fromLatin1(designName.data(), qsizetype(designName.size()));
}

// Ticks no button of the group; an exclusive group would keep one ticked.
void ClearGroup(QButtonGroup& group) {
    group.setExclusive(false);
    for (QAbstractButton* button : group.buttons()) {
        button->setChecked(false);
    }
    // Exclusive again, so that from here on ticking one button unticks the others.
    group.setExclusive(true);
}

}  // namespace

// This text is both what a sound field shows for the standard sound and the mark by which
// ControlValues and TestSound recognise it. A changed wording must therefore come from here for
// all three uses.
QString TForm2::StandardSoundText() {
    return QStringLiteral("Стандартная мелодия");
}

// The object name is the key by which TForm2::Colour and ControlValues find the choice again.
ColourChoice::ColourChoice(const QString& name, QObject* parent) : QObject(parent) {
    setObjectName(name);
}

// The window has no parent widget and keeps a reference to the main window, which must outlive it;
// ProgramWindows ensures that by destroying the main window last.
TForm2::TForm2(TForm1& main) : QWidget(nullptr, kSmallWindowFlags), main_(main) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Настройки"));

    // The colour dialogs, one per colour line, exist before the buttons that open them.
    for (const SettingLine& entry : SettingLines()) {
        // The form owns the new object as its QObject parent, so the pointer need not be kept.
        if (entry.kind == SettingKind::Colour) {
            new ColourChoice(Name(entry.control), this);
        }
    }

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(MakeGeneralPage(), QStringLiteral("Общие"));
    PageControl1->addTab(MakeContactsPage(), QStringLiteral("Контакты"));
    PageControl1->addTab(MakeNotesPage(), QStringLiteral("Заметки"));
    PageControl1->addTab(MakeCalendarPage(), QStringLiteral("Календарь"));
    PageControl1->addTab(MakeLinksPage(), QStringLiteral("Ссылки"));
    PageControl1->addTab(MakeTasksPage(), QStringLiteral("Дела"));
    PageControl1->addTab(MakeSignalsPage(), QStringLiteral("Сигналы"));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    auto* apply = new QPushButton(QStringLiteral("Применить"), this);
    apply->setObjectName(QStringLiteral("ApplyButton"));
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    // OK closes the window only after a successful store; on failure it stays open with the user's
    // entries intact.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (StoreSettings()) {
            hide();
        }
    });
    connect(apply, &QPushButton::clicked, this, [this] { StoreSettings(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Starting a QTimer that already runs begins its interval anew, so the next tick comes a
        // full interval after Cancel.
        main_.TickTimer().start();
        hide();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    auto* pages = new QVBoxLayout;
    pages->addWidget(PageControl1);
    SetScrollingContent(*this, pages, buttons);
    SetDialogKeys(*this, ok, cancel);
}

// The name must be the control of a Colour line, since the constructor makes one choice for each
// of these. The search covers direct children only, which is where the constructor puts them.
ColourChoice* TForm2::Colour(const QString& name) {
    auto* colour = findChild<ColourChoice*>(name, Qt::FindDirectChildrenOnly);
    Q_ASSERT(colour != nullptr);
    return colour;
}

// What the controls show now is handed to LoadSettingValues as the starting values, and its result
// is put back on screen. On a failed read the error is shown, the controls stay untouched and the
// caller gets false.
bool TForm2::LoadSettingsControls() {
    Result<SettingValues> shown = ControlValues();
    if (!shown) {
        // A field holding what Windows-1251 cannot: start from blank controls.
        shown = BlankSettingValues();
    }
    const Result<SettingValues> loaded = LoadSettingValues(main_.Database(), std::move(*shown));
    if (!loaded) {
        ShowError(main_.Services().messages, this, loaded.Error());
        return false;
    }
    ShowControlValues(*loaded);
    // The encryption tick is not one of the setting lines: it reflects the form the database has
    // now, and StoreSettings compares against the same state.
    findChild<QCheckBox*>(QStringLiteral("EncryptDatabase"))->setChecked(main_.DatabaseEncrypted());
    return true;
}

void TForm2::ShowControlValues(const SettingValues& values) {
    for (const SettingLine& entry : SettingLines()) {
        const SettingValue& value = values[entry.line];
        switch (entry.kind) {
            case SettingKind::Choice: {
                // The first button serves to reach the group, so a Choice line needs at least one
                // button. After the clearing, a missing or unknown stored value leaves the whole
                // group unticked.
                auto* first = findChild<QRadioButton*>(Name(entry.buttons.front().name));
                ClearGroup(*first->group());
                for (const SettingButton& button : entry.buttons) {
                    if (value.choice && *value.choice == button.value) {
                        findChild<QRadioButton*>(Name(button.name))->setChecked(true);
                    }
                }
                break;
            }
            case SettingKind::Flag:
                findChild<QCheckBox*>(Name(entry.control))->setChecked(value.ticked);
                break;
            case SettingKind::Number:
                findChild<QLineEdit*>(Name(entry.control))->setText(FromCp1251(value.text));
                break;
            case SettingKind::Colour:
                Colour(Name(entry.control))->colour = value.colour;
                break;
            case SettingKind::Sound:
                findChild<QLineEdit*>(Name(entry.control))
                    ->setText(value.standardSound ? StandardSoundText() : FromCp1251(value.text));
                break;
        }
    }
}

// The reverse of ShowControlValues. It starts from blank values, so a group with no ticked button
// yields no choice, and it stops with an error at the first text that cannot be stored.
Result<SettingValues> TForm2::ControlValues() const {
    SettingValues values = BlankSettingValues();
    for (const SettingLine& entry : SettingLines()) {
        SettingValue& value = values[entry.line];
        switch (entry.kind) {
            case SettingKind::Choice:
                for (const SettingButton& button : entry.buttons) {
                    if (findChild<QRadioButton*>(Name(button.name))->isChecked()) {
                        value.choice = std::string(button.value);
                    }
                }
                break;
            case SettingKind::Flag:
                value.ticked = findChild<QCheckBox*>(Name(entry.control))->isChecked();
                break;
            case SettingKind::Number:
            case SettingKind::Sound: {
                const QString text = findChild<QLineEdit*>(Name(entry.control))->text();
                // Only a Sound line can be the standard sound; the same words in a Number field
                // are ordinary text. For the standard sound the text stays blank, so the caption
                // is not stored as a file name.
                value.standardSound =
                    entry.kind == SettingKind::Sound && text == StandardSoundText();
                if (value.standardSound) {
                    break;
                }
                // One text goes in as a list of one, hence the single front element taken below. A
                // number is carried as text too, without being converted here.
                const Result<Lines> line = StorableLines({text});
                if (!line) {
                    return line.Error();
                }
                value.text = line->front();
                break;
            }
            case SettingKind::Colour:
                value.colour = findChild<ColourChoice*>(Name(entry.control))->colour;
                break;
        }
    }
    return values;
}

// Must run after every change of a ColourChoice, as the panels do not follow the choices by
// themselves. ScreenColour also receives the palette's own colour, Base for backgrounds and Text
// for lettering.
void TForm2::ShowColourSamples() {
    for (const Sample& sample : samples_) {
        QPalette colours = sample.panel->palette();
        const QColor background =
            ScreenColour(sample.background->colour, QApplication::palette().color(QPalette::Base));
        colours.setColor(QPalette::Window, background);
        if (sample.text != nullptr) {
            colours.setColor(
                QPalette::WindowText,
                ScreenColour(sample.text->colour, QApplication::palette().color(QPalette::Text)));
        } else {
            // A sample of one colour keeps its caption readable on that colour.
            colours.setColor(QPalette::WindowText,
                             background.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black));
        }
        sample.panel->setPalette(colours);
    }
}

bool TForm2::StoreSettings() {
    const Result<SettingValues> values = ControlValues();
    if (!values) {
        ShowError(main_.Services().messages, this, values.Error());
        return false;
    }
    // The new lines are kept only when the looks they give can be applied and the file was
    // written in the form the check box asks for; the main window takes them on only then, so
    // a failure leaves everything as it was before the press.
    const bool encrypt = findChild<QCheckBox*>(QStringLiteral("EncryptDatabase"))->isChecked();
    // Stores the lines first and then checks the looks on that same text, so the check sees the
    // new values. Either error is returned to whoever runs the step.
    const auto store = [&values](DatabaseText& text) -> Result<void> {
        if (Result<void> stored = StoreSettingValues(text, *values); !stored) {
            return stored;
        }
        return CheckHeaderLooks(text);
    };
    // With the tick unchanged this is an ordinary change of the database; with it changed, the
    // same step runs as part of saving in the other form.
    const bool saved = encrypt == main_.DatabaseEncrypted()
                           ? main_.ChangeDatabase(store)
                           : SaveInForm(main_, this, encrypt, store);
    if (!saved) {
        return false;
    }
    main_.ApplyHeaderSettings();
    return true;
}

// Changes only the choice in memory and its sample; the database gets the colour with OK or Apply.
// A dismissed dialog leaves both as they were.
void TForm2::ChooseColour(ColourChoice& colour) {
    const std::optional<QColor> chosen = main_.Services().dialogs.PickColour(
        this, ScreenColour(colour.colour, QApplication::palette().color(QPalette::Base)));
    if (!chosen) {
        return;
    }
    colour.colour = RgbColour(chosen->red(), chosen->green(), chosen->blue());
    ShowColourSamples();
}

// With anyName the dialog also accepts a name that does not exist yet, as QtDialogs::OpenAnyFile
// does; otherwise an existing file must be picked.
void TForm2::ChooseSound(QLineEdit& field, bool anyName) {
    // The tick waits while the dialog is open, whatever its outcome.
    QTimer& tick = main_.TickTimer();
    tick.stop();
    Dialogs& dialogs = main_.Services().dialogs;
    const QString caption = QStringLiteral("Выбор мелодии");
    const std::optional<QString> file = anyName ? dialogs.OpenAnyFile(this, caption, kSoundFilter)
                                                : dialogs.OpenFile(this, caption, kSoundFilter);
    tick.start();
    if (file && !file->isEmpty()) {
        // An absolute path keeps its meaning when the current directory changes.
        field.setText(QFileInfo(*file).absoluteFilePath());
    }
}

// Plays what the field shows now, stored or not, in a loop that lasts until StopSound or until the
// window hides.
void TForm2::TestSound(const QLineEdit& field) {
    const Services& services = main_.Services();
    if (field.text() != StandardSoundText()) {
        services.sound.PlayLooped(field.text());
        return;
    }
    // A default SettingValue stands for the standard sound, and SoundFile turns it into a path
    // using the current directory.
    const SettingValue standard;
    const std::filesystem::path file =
        SoundFile(standard, FileSystemPath(services.paths.CurrentDirectory()));
    services.sound.PlayLooped(QString::fromStdU16String(file.u16string()));
}

void TForm2::StopSound() {
    main_.Services().sound.Stop();
}

void TForm2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, for example on restoring a minimised
    // window; loading again then would discard unsaved entries.
    if (event->spontaneous()) {
        return;
    }
    main_.setEnabled(false);
    PageControl1->setCurrentIndex(0);
    if (!LoadSettingsControls()) {
        // Nothing that was not read may be stored: the window closes again.
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
        return;
    }
    // Comes after the load, because the samples are painted from the choices just filled.
    ShowColourSamples();
    PlaceOnScreen(*this);
}

// Undoes showEvent for each way of closing, be it OK, Cancel or the title bar, and also after a
// failed load. Minimising is spontaneous and leaves the main window disabled.
void TForm2::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) {
        return;
    }
    main_.setEnabled(true);
    // One sound plays at a time, so this also silences one started elsewhere.
    main_.Services().sound.Stop();
}

}  // namespace plendra
