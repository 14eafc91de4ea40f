/*
 * Shows the field order a CSV file must have, then turns a chosen file into contact files and
 * hands the contacts list new rows. One button runs the whole path: choose, read, import, report,
 * read the contact files again and emit them as a signal. A failure up to the import ends the run
 * with a message and leaves the list as it was. While the window is shown, the main window is
 * disabled.
 */
#include "import/contact_csv_importer.h"

#include "import/csv_import.h"
#include "import/legacy_files.h"
#include "storage/line_file.h"
#include "widgets/command_progress.h"
#include "widgets/cp1251.h"
#include "widgets/dialog_keys.h"
#include "widgets/main_context.h"
#include "widgets/path_conversion.h"
#include "widgets/show_error.h"
#include "widgets/tick_control.h"
#include "widgets/window_placement.h"

#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace plendra {

namespace {

// The fields of a CSV line, in the order the import expects them.
constexpr const char* kFieldLabels[] = {"1.Фамилия",
                                        "2. Имя",
                                        "3.Отчество",
                                        "4.Телефон",
                                        "5.Мобильный телефон",
                                        "6.Факс",
                                        "7.Адрес",
                                        "8.Рабочий адрес",
                                        "9.E-Mail",
                                        "10.Веб-адрес",
                                        "11.Заметка",
                                        "12.Организация",
                                        "13.Должность",
                                        "14.ICQ",
                                        "15.AIM",
                                        "16.AOL",
                                        "17.Yahoo!",
                                        "18.Индекс",
                                        "19.Дата Рождения",
                                        "20.Дополнительная информация",
                                        "21.Дополнительная информация"};

}  // namespace

// The window has no parent widget and keeps references to main and tick, so both must outlive it.
// The button and labels are its children and are deleted with it.
TForm11::TForm11(MainContext& main, TickControl& tick)
    : QWidget(nullptr, kSmallWindowFlags),
      main_(main),
      tick_(tick),
      Button1(new QPushButton(QStringLiteral("Открыть файл и импортировать"), this)) {
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QStringLiteral("Импорт контактов из *.csv"));
    Button1->setObjectName(QStringLiteral("Button1"));

    auto* fields = new QVBoxLayout;
    fields->addWidget(new QLabel(
        QStringLiteral("Перед импортом убедитесь, что поля файла импорта идут в этом порядке:"),
        this));
    // The labels are only instructions: changing the array changes what the user reads, not how a
    // line is parsed.
    for (const char* field : kFieldLabels) {
        fields->addWidget(new QLabel(QString::fromUtf8(field), this));
    }
    auto* button = new QHBoxLayout;
    button->addWidget(Button1, 0, Qt::AlignHCenter);
    SetScrollingContent(*this, fields, button);
    SetDialogKeys(*this, Button1, nullptr);
    connect(Button1, &QPushButton::clicked, this, &TForm11::Button1Click);
}

void TForm11::Button1Click() {
    // Lives to the end of the method, so it spans the file dialog, the import and the messages on
    // every way out.
    const PausedTick paused(tick_);
    const Services& services = main_.Services();
    const std::optional<QString> chosen = services.dialogs.OpenFile(
        this, QStringLiteral("Открыть"), QStringLiteral("CSV файлы (*.csv)"));
    // Closing the dialog without a file is no error and ends quietly.
    if (!chosen) {
        return;
    }
    // The file is read whole before the import starts, so one that cannot be read leaves no
    // contact written.
    const Result<Lines> csv = ReadLineFile(FileSystemPath(*chosen));
    if (!csv) {
        ShowError(services.messages, this, csv.Error());
        return;
    }
    // Each line is written as it is read: when the user stops the import, the contacts before
    // stay written, and the message counts them.
    CommandProgress progress(services, tick_, this, QStringLiteral("Импорт контактов..."));
    // The import and the message below use the same folder, so the path shown is the one written
    // to.
    const std::filesystem::path programFolder = FileSystemPath(services.paths.ProgramFolder());
    const Result<int> imported = ImportCsvContacts(programFolder, *csv, progress.Steps());
    if (!imported) {
        ShowError(services.messages, this, imported.Error());
        return;
    }
    services.messages.Inform(
        this, QString::fromStdString(CsvImportedMessage(
                  *imported, ShownPath(LegacyContactsFolder(programFolder)).toStdString())));

    // The rows are read back from contact files instead of being built from csv, so the list shows
    // what the files hold.
    const LegacyContactRows read =
        ReadLegacyContactRows(FileSystemPath(services.paths.CurrentDirectory()));
    std::vector<ReportRow> rows;
    rows.reserve(read.rows.size());
    for (const LegacyContactRow& row : read.rows) {
        // No key: these rows name no record of the database.
        rows.push_back({{FromCp1251(row[0]), FromCp1251(row[1]), FromCp1251(row[2])}, QString()});
    }
    // Emitted before the failure is reported: rows read up to a failure are still shown. The
    // vector is local to this method, so a slot should copy what it keeps.
    emit ContactRowsRead(rows);
    if (read.failure) {
        ShowError(services.messages, this, *read.failure);
    }
}

void TForm11::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored. Only a show made by the program may disable the main window and place this one.
    if (!event->spontaneous()) {
        main_.MainWindow()->setEnabled(false);
        PlaceOnScreen(*this);
    }
}

// Undoes showEvent under the same condition. Minimising must not enable the main window, since
// this window is still in use; a real hide must, or the program would stay locked.
void TForm11::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        main_.MainWindow()->setEnabled(true);
    }
}

}  // namespace plendra
