#include "storage/program_folder_lock.h"
#include "support/test_environment.h"
#include "widgets/path_conversion.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace plendra;

namespace {

ProgramFolderLock::State StatusOf(const QString& folder) {
    return ProgramFolderLock(FileSystemPath(folder)).Status();
}

QString LockFile(const QString& folder) {
    return ShownPath(ProgramFolderLock::LockFilePath(FileSystemPath(folder)));
}

}  // namespace

class ProgramFolderLockTest : public QObject {
    Q_OBJECT

  private slots:
    void oneProgramPerFolder() {
        QTemporaryDir folder;
        QTemporaryDir other;
        auto first = std::make_unique<ProgramFolderLock>(FileSystemPath(folder.path()));
        QVERIFY(first->IsFirst());

        // The same folder, however it is spelt, is taken.
        QCOMPARE(StatusOf(folder.path()), ProgramFolderLock::State::AlreadyRunning);
        QCOMPARE(StatusOf(folder.path() + "/./"), ProgramFolderLock::State::AlreadyRunning);
        QCOMPARE(StatusOf(other.path()), ProgramFolderLock::State::First);

        first.reset();
        QCOMPARE(StatusOf(folder.path()), ProgramFolderLock::State::First);
    }

    // Nobody but those who may write the program folder can make its lock: it is not in the
    // shared temporary folder.
    void theLockLivesInTheProgramFolder() {
        QTemporaryDir folder;
        const QString lock = LockFile(folder.path());
        QCOMPARE(QFileInfo(lock).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
        const ProgramFolderLock instance(FileSystemPath(folder.path()));
        QVERIFY(instance.IsFirst());
        QVERIFY(QFile::exists(lock));
    }

    // The lock is Qt's own protocol: a QLockFile on the file and this lock keep each other out
    // (a program of an earlier build, or one that locks with Qt, still counts).
    void aQtLockFileAndThisLockKeepEachOtherOut() {
        QTemporaryDir folder;
        {
            QLockFile qt(LockFile(folder.path()));
            qt.setStaleLockTime(0);
            QVERIFY(qt.tryLock(0));
            QCOMPARE(StatusOf(folder.path()), ProgramFolderLock::State::AlreadyRunning);
        }
        const ProgramFolderLock held(FileSystemPath(folder.path()));
        QVERIFY(held.IsFirst());
        QLockFile qt(LockFile(folder.path()));
        qt.setStaleLockTime(0);
        QVERIFY(!qt.tryLock(0));
        QCOMPARE(qt.error(), QLockFile::LockFailedError);
    }

    void aLockLeftByADeadProgramIsTakenOver() {
        QTemporaryDir folder;
        QFile pidMax(QStringLiteral("/proc/sys/kernel/pid_max"));
        QVERIFY(pidMax.open(QIODevice::ReadOnly));
        // A process number above the largest the system hands out belongs to nobody.
        const qint64 dead = pidMax.readAll().trimmed().toLongLong() + 1;
        QFile lock(LockFile(folder.path()));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(dead) + "\nprogram_folder_lock_test\n" +
                   QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        QCOMPARE(StatusOf(folder.path()), ProgramFolderLock::State::First);
    }

    void aFolderThatCannotHoldTheLockIsReported() {
        QTemporaryDir folder;
        QCOMPARE(StatusOf(folder.path() + "/absent"), ProgramFolderLock::State::Unavailable);
    }
};

PLENDRA_TEST_MAIN(ProgramFolderLockTest)
#include "program_folder_lock_test.moc"
