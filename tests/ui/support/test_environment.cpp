/*
 * Fixes the process-wide platform, time zone and locale; tzset() makes the C library read the
 * changed TZ.
 */
#include "support/test_environment.h"

#include "support/locale.h"

#include <QtGlobal>

#include <time.h>

namespace plendra::test {

void PinTestEnvironment() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("TZ", "Europe/Moscow");
    tzset();
    PinRussianLocale();
}

}  // namespace plendra::test
