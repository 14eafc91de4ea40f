#include "storage/program_folder_lock.h"
#include "support/test_environment.h"
#include "widgets/path_conversion.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

using namespace plendra;

namespace {

ProgramFolderLock::State StatusOf(const QString& folder) {
    return ProgramFolderLock(FileSystemPath(folder)).Status();
}

QString LockFile(const QString& folder) {
    return ShownPath(ProgramFolderLock::LockFilePath(FileSystemPath(folder)));
}

QByteArray LockContents(const QString& folder) {
    QFile lock(LockFile(folder));
    return lock.open(QIODevice::ReadOnly) ? lock.readAll() : QByteArray();
}

// A lock file as a program left it: just made, or last changed an hour ago.
void LeaveLockFile(const QString& folder, const QByteArray& contents, bool justMade = false) {
    QFile lock(LockFile(folder));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    QCOMPARE(lock.write(contents), contents.size());
    lock.close();
    if (!justMade) {
        const std::filesystem::path file = FileSystemPath(LockFile(folder));
        std::filesystem::last_write_time(
            file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }
}

// The line of a process number above the largest the system hands out, which belongs to
// nobody.
QByteArray DeadOwnerLine() {
    QFile pidMax(QStringLiteral("/proc/sys/kernel/pid_max"));
    if (!pidMax.open(QIODevice::ReadOnly)) {
        return {};
    }
    const qint64 dead = pidMax.readAll().trimmed().toLongLong() + 1;
    return QByteArray::number(dead) + "\nprogram_folder_lock_test\n" +
           QSysInfo::machineHostName().toUtf8() + "\n";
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
        LeaveLockFile(folder.path(), DeadOwnerLine(), true);
        QCOMPARE(StatusOf(folder.path()), ProgramFolderLock::State::First);
    }

    // A lock file that names no owner was left by a program killed before it wrote its line,
    // or by a full disk. Nobody holds its flock, so it is taken over: at once when it is old,
    // after a moment when it was just made (its maker might still be writing it).
    void aLeftoverLockThatNamesNoOwnerIsTakenOver_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("justMade");
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("empty, just made") << QByteArray() << true;
        QTest::newRow("blank lines") << QByteArray("\n\n\n") << false;
        QTest::newRow("no number") << QByteArray("plendra\n") << false;
    }
    void aLeftoverLockThatNamesNoOwnerIsTakenOver() {
        QFETCH(QByteArray, contents);
        QFETCH(bool, justMade);
        QTemporaryDir folder;
        LeaveLockFile(folder.path(), contents, justMade);
        const ProgramFolderLock taken(FileSystemPath(folder.path()));
        QVERIFY(taken.IsFirst());
        QVERIFY(LockContents(folder.path()).startsWith(QByteArray::number(getpid()) + "\n"));
        QCOMPARE(StatusOf(folder.path()), ProgramFolderLock::State::AlreadyRunning);
    }

    // Whoever holds the flock of the lock file is alive, whatever the file says.
    void aLockWhoseFlockIsHeldStaysTaken_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("names no owner") << QByteArray();
        QTest::newRow("names a dead program") << DeadOwnerLine();
    }
    void aLockWhoseFlockIsHeldStaysTaken() {
        QFETCH(QByteArray, contents);
        QTemporaryDir folder;
        LeaveLockFile(folder.path(), contents);
        QFile holder(LockFile(folder.path()));
        QVERIFY(holder.open(QIODevice::ReadOnly));
        QCOMPARE(flock(holder.handle(), LOCK_EX | LOCK_NB), 0);
        QCOMPARE(StatusOf(folder.path()), ProgramFolderLock::State::AlreadyRunning);
        QCOMPARE(LockContents(folder.path()), contents);
    }

    // Programs that start at once, on a free folder or on one with a leftover lock: exactly
    // one of them gets it, however their steps interleave.
    void programsStartingAtOnceGetTheFolderOnce_data() {
        QTest::addColumn<bool>("withLeftover");
        QTest::addColumn<QByteArray>("leftover");
        QTest::newRow("free folder") << false << QByteArray();
        QTest::newRow("empty leftover") << true << QByteArray();
        QTest::newRow("dead owner's leftover") << true << DeadOwnerLine();
    }
    void programsStartingAtOnceGetTheFolderOnce() {
        QFETCH(bool, withLeftover);
        QFETCH(QByteArray, leftover);
        constexpr int kPrograms = 8;
        for (int round = 0; round < 400; ++round) {
            QTemporaryDir folder;
            if (withLeftover) {
                LeaveLockFile(folder.path(), leftover);
            }
            std::barrier start(kPrograms);
            std::barrier decided(kPrograms);
            std::atomic<int> first = 0;
            std::vector<std::thread> programs;
            for (int i = 0; i < kPrograms; ++i) {
                programs.emplace_back([&] {
                    start.arrive_and_wait();
                    const ProgramFolderLock lock(FileSystemPath(folder.path()));
                    first += lock.IsFirst() ? 1 : 0;
                    // Each keeps what it got until all have decided.
                    decided.arrive_and_wait();
                });
            }
            for (std::thread& program : programs) {
                program.join();
            }
            QCOMPARE(first.load(), 1);
        }
    }

    void aFolderThatCannotHoldTheLockIsReported() {
        QTemporaryDir folder;
        QCOMPARE(StatusOf(folder.path() + "/absent"), ProgramFolderLock::State::Unavailable);
    }
};

PLENDRA_TEST_MAIN(ProgramFolderLockTest)
#include "program_folder_lock_test.moc"
