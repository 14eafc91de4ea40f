#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

// The tests of local times (the iCalendar import and export) are written for Moscow time,
// however the program is started. The locale needs no pin: a program starts in the "C" locale
// and the core never changes it.
int main(int argc, char** argv) {
    setenv("TZ", "Europe/Moscow", 1);
    tzset();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
