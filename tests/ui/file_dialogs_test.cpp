// The platform's file dialogs as the program asks for them.

#include "app/services_real.h"
#include "support/test_environment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <vector>

using namespace plendra;

namespace {

// Runs the steps one after another, each once the modal window it expects is up; the step
// returns false while that window is not there yet.
void WhileModal(const std::vector<std::function<bool(QWidget*)>>& steps) {
    auto next = std::make_shared<std::size_t>(0);
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, next, steps] {
        QWidget* modal = QApplication::activeModalWidget();
        if (*next < steps.size() && modal != nullptr && steps[*next](modal)) {
            ++*next;
        }
        if (*next == steps.size()) {
            poll->deleteLater();
        }
    });
    poll->start();
}

}  // namespace

class FileDialogsTest : public QObject {
    Q_OBJECT

  private slots:
    // An export names the file to write in a save dialog: the suffix goes to a name typed
    // without one, and an existing file of that name is replaced only after a "Yes".
    void theSaveDialogAsksBeforeReplacingTheFileWithItsSuffix() {
        QTemporaryDir folder;
        const QString existing = folder.filePath(QStringLiteral("календарь.ics"));
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        int questions = 0;
        const auto typeName = [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog == nullptr) {
                return false;
            }
            if (dialog->acceptMode() != QFileDialog::AcceptSave) {
                dialog->reject();
                return true;
            }
            dialog->setDirectory(folder.path());
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(QStringLiteral("календарь"));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            return true;
        };
        const auto answer = [&](QMessageBox::StandardButton button) {
            return [&questions, button](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                if (box == nullptr) {
                    return false;
                }
                ++questions;
                box->button(button)->click();
                return true;
            };
        };
        // "No" returns to the dialog, where the same name is taken again.
        WhileModal({typeName, answer(QMessageBox::No), typeName, answer(QMessageBox::Yes)});
        QtDialogs dialogs;
        const std::optional<QString> chosen =
            dialogs.SaveFile(nullptr, QStringLiteral("Экспорт в iCalendar (*.ics)"),
                             QStringLiteral("iCalendar (*.ics)"), QStringLiteral("ics"));
        QCOMPARE(questions, 2);
        QCOMPARE(chosen, std::optional(QFileInfo(existing).absoluteFilePath()));
    }
};

PLENDRA_TEST_MAIN(FileDialogsTest)
#include "file_dialogs_test.moc"
