#pragma once

#include <QApplication>
#include <QtTest>

namespace plendra::test {

// Sets what every window test runs under, however it is started (by ctest, by hand, under a
// debugger): the offscreen platform unless QT_QPA_PLATFORM names another (to watch the windows),
// Moscow time, which the fixture's clock and the tests' dates are in, and the Russian locale.
// Called first in main, before the application object exists.
void PinTestEnvironment();

}  // namespace plendra::test

// QTEST_MAIN on the pinned environment.
#define PLENDRA_TEST_MAIN(TestObject)                      \
    int main(int argc, char** argv) {                      \
        plendra::test::PinTestEnvironment();               \
        QApplication application(argc, argv);              \
        QApplication::setAttribute(Qt::AA_Use96Dpi, true); \
        TestObject test;                                   \
        return QTest::qExec(&test, argc, argv);            \
    }
