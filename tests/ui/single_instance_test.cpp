#include "app/single_instance.h"

#include <QDir>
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
        QVERIFY(!SingleInstance(folder.path()).IsFirst());
        QVERIFY(!SingleInstance(folder.path() + "/./").IsFirst());
        QVERIFY(SingleInstance(other.path()).IsFirst());

        first.reset();
        QVERIFY(SingleInstance(folder.path()).IsFirst());
    }

    void programFolderIsNotTouched() {
        QTemporaryDir folder;
        const SingleInstance instance(folder.path());
        QVERIFY(instance.IsFirst());
        QVERIFY(QDir(folder.path())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
        QVERIFY(!SingleInstance::LockFilePath(folder.path()).startsWith(folder.path()));
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
