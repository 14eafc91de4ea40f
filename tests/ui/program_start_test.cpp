#include "app/current_directory.h"
#include "app/services_real.h"
#include "support/test_environment.h"
#include "support/test_services.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace plendra;

class ProgramStartTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { started_ = QDir::currentPath(); }
    void cleanup() { QDir::setCurrent(started_); }

    // Started by a desktop launcher or from a terminal in another folder, the program still
    // finds the user list and the template, which it reads relative to the current directory.
    void theProgramFolderBecomesTheCurrentDirectory() {
        QTemporaryDir elsewhere;
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        const ExecutablePaths paths;
        QVERIFY(paths.CurrentDirectory() != paths.ProgramFolder());

        QVERIFY(EnterProgramFolder(paths));
        QCOMPARE(QDir(paths.CurrentDirectory()).canonicalPath(),
                 QDir(QCoreApplication::applicationDirPath()).canonicalPath());
    }

    void aFolderThatCannotBeEnteredLeavesTheCurrentDirectory() {
        QTemporaryDir elsewhere;
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        const test::FixedPaths paths(elsewhere.filePath(QStringLiteral("missing")), QString());
        QVERIFY(!EnterProgramFolder(paths));
        QCOMPARE(QDir::currentPath(), QDir(elsewhere.path()).canonicalPath());
    }

  private:
    QString started_;
};

PLENDRA_TEST_MAIN(ProgramStartTest)
#include "program_start_test.moc"
