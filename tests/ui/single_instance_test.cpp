#include "app/single_instance.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace plendra;

class SingleInstanceTest : public QObject {
    Q_OBJECT

  private slots:
    void oneProgramPerFolder() {
        QTemporaryDir folder;
        QTemporaryDir other;
        auto first = std::make_unique<SingleInstance>(folder.path());
        QVERIFY(first->IsFirst());

        // The same folder, however it is spelt, is taken.
        QCOMPARE(SingleInstance(folder.path()).Status(), SingleInstance::State::AlreadyRunning);
        QVERIFY(!SingleInstance(folder.path() + "/./").IsFirst());
        QVERIFY(SingleInstance(other.path()).IsFirst());

        first.reset();
        QVERIFY(SingleInstance(folder.path()).IsFirst());
    }

    // Nobody but those who may write the program folder can make its lock: it is not in the
    // shared temporary folder.
    void theLockLivesInTheProgramFolder() {
        QTemporaryDir folder;
        const QString lock = SingleInstance::LockFilePath(folder.path());
        QCOMPARE(QFileInfo(lock).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
        const SingleInstance instance(folder.path());
        QVERIFY(instance.IsFirst());
        QVERIFY(QFile::exists(lock));
    }

    void aLockLeftByADeadProgramIsTakenOver() {
        QTemporaryDir folder;
        QFile pidMax(QStringLiteral("/proc/sys/kernel/pid_max"));
        QVERIFY(pidMax.open(QIODevice::ReadOnly));
        // A process number above the largest the system hands out belongs to nobody.
        const qint64 dead = pidMax.readAll().trimmed().toLongLong() + 1;
        QFile lock(SingleInstance::LockFilePath(folder.path()));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(dead) + "\nsingle_instance_test\n" +
                   QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        QVERIFY(SingleInstance(folder.path()).IsFirst());
    }

    void aFolderThatCannotHoldTheLockIsReported() {
        QTemporaryDir folder;
        QVERIFY(SingleInstance(folder.path() + "/absent").Status() ==
                SingleInstance::State::Unavailable);
    }
};

PLENDRA_TEST_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
