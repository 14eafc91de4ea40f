#include "app/services_real.h"

#include "app/program_identity.h"
#include "records/link_records.h"
#include "widgets/busy_cursor.h"
#include "widgets/window_placement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QSpacerItem>
#include <QTranslator>
#include <QUrl>

namespace plendra {

namespace {

QString ProgramTitle() {
    return QString::fromUtf8(kProgramTitle);
}

// A box is only as wide as its text and buttons, and a short text ("Ошибка!") under a longer
// caption would have the caption cut off in the title bar: such a box is widened to its caption.
void FitCaption(QMessageBox& box) {
    const int width = TitleBarWidth(box);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

// How many lines of a text a box shows in itself; a longer one (the records an import passed
// over) is shown whole in the box's scrollable details, opened at once.
constexpr int kLinesInBox = 12;

void ShowLongTextScrollable(QMessageBox& box, const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() <= kLinesInBox) {
        return;
    }
    box.setText(lines.mid(0, kLinesInBox).join(QLatin1Char('\n')) + QStringLiteral("\n..."));
    box.setDetailedText(text);
    for (QAbstractButton* button : box.buttons()) {
        if (box.buttonRole(button) == QMessageBox::ActionRole) {
            button->click();
        }
    }
}

// Texts of boxes are plain text: a field that reads like markup ("<link>") is shown as typed.
QMessageBox::StandardButton ShowBox(QMessageBox::Icon icon, QWidget* parent, const QString& caption,
                                    const QString& text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    ShowLongTextScrollable(box, text);
    FitCaption(box);
    // The box waits for the user, also in the middle of a command that shows the busy cursor.
    const ArrowCursor arrow;
    return QMessageBox::StandardButton(box.exec());
}

}  // namespace

bool InstallStandardTexts(QTranslator& translator) {
    return translator.load(QStringLiteral("qtbase_ru"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
           QCoreApplication::installTranslator(&translator);
}

QDateTime QtClock::Now() const {
    return QDateTime::currentDateTime();
}

// A box belongs to the window on top when it opens, wherever the command that shows it began:
// parented to a window under another that stays on top (the login window, an open editor), it
// would open hidden behind it, modal and out of reach.
QWidget* BoxMessages::BoxParent(QWidget* fallback) const {
    QWidget* topmost = order_.Topmost();
    return topmost != nullptr ? topmost : fallback;
}

void BoxMessages::Inform(QWidget* parent, const QString& text) {
    ShowBox(QMessageBox::Information, BoxParent(parent), ProgramTitle(), text, QMessageBox::Ok);
}

void BoxMessages::Error(QWidget* parent, const QString& text) {
    ShowBox(QMessageBox::Critical, BoxParent(parent), ProgramTitle(), text, QMessageBox::Ok);
}

bool BoxMessages::Ask(QWidget* parent, const QString& caption, const QString& question) {
    return ShowBox(QMessageBox::Question, BoxParent(parent), caption, question,
                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void QtSoundPlayer::PlayLooped(const QString& wavFile) {
    effect_.stop();
    effect_.setSource(QUrl::fromLocalFile(QFileInfo(wavFile).absoluteFilePath()));
    effect_.setLoopCount(QSoundEffect::Infinite);
    effect_.play();
}

void QtSoundPlayer::Stop() {
    effect_.stop();
}

bool DesktopShell::OpenAddress(const QString& address) {
    // The rule is applied to the text as typed, and the parsed address must keep the scheme
    // the rule saw: nothing else reaches the opener.
    if (!IsOpenableAddress(address.toStdString())) {
        return false;
    }
    const QUrl url(address, QUrl::TolerantMode);
    return url.isValid() && !url.isLocalFile() &&
           address.startsWith(url.scheme() + QLatin1Char(':'), Qt::CaseInsensitive) &&
           QDesktopServices::openUrl(url);
}

bool DesktopShell::OpenLocalFile(const QString& file) {
    const QFileInfo info(file);
    return info.isFile() && QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

void DesktopShell::Open(const QString& address) {
    if (!OpenAddress(address)) {
        ReportNotOpened(address);
    }
}

void DesktopShell::OpenProgramFile(const QString& file) {
    if (!OpenLocalFile(file)) {
        ReportNotOpened(file);
    }
}

void DesktopShell::StartProgram(const QString& program) {
    if (!QProcess::startDetached(program, {})) {
        messages_.Error(nullptr,
                        QStringLiteral("Не удалось запустить программу \"%1\".").arg(program));
    }
}

void DesktopShell::ReportNotOpened(const QString& target) {
    messages_.Error(nullptr, QStringLiteral("Не удалось открыть \"%1\".").arg(target));
}

std::optional<QString> QtDialogs::OpenFile(QWidget* parent, const QString& caption,
                                           const QString& filter) {
    const QString file = QFileDialog::getOpenFileName(parent, caption, QString(), filter);
    if (file.isEmpty()) {
        return std::nullopt;
    }
    return file;
}

std::optional<QString> QtDialogs::OpenAnyFile(QWidget* parent, const QString& caption,
                                              const QString& filter) {
    QFileDialog dialog(parent, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}

std::optional<QString> QtDialogs::SaveFile(QWidget* parent, const QString& caption,
                                           const QString& filter, const QString& suffix) {
    QFileDialog dialog(parent, caption, QString(), filter);
    // The save mode asks before an existing file is replaced, and does so for the name with
    // the suffix added, which is the file written.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}

std::optional<QColor> QtDialogs::PickColour(QWidget* parent, const QColor& initial) {
    const QColor colour = QColorDialog::getColor(initial, parent);
    if (!colour.isValid()) {
        return std::nullopt;
    }
    return colour;
}

std::optional<QString> QtDialogs::AskPassword(QWidget* parent, const QString& caption,
                                              const QString& label) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(label);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    // The dialog keeps to its layout's size: its field makes it wide enough for the caption.
    if (auto* field = dialog.findChild<QLineEdit*>()) {
        field->setMinimumWidth(TitleBarWidth(dialog));
    }
    const ArrowCursor arrow;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    QString password = dialog.textValue();
    // The field lets its text go before the dialog does.
    dialog.setTextValue(QString());
    if (!accepted) {
        return std::nullopt;
    }
    return password;
}

QString ExecutablePaths::ProgramFolder() const {
    return QCoreApplication::applicationDirPath();
}

QString ExecutablePaths::CurrentDirectory() const {
    return QDir::currentPath();
}

}  // namespace plendra
