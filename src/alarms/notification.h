#pragma once

#include "storage/database_text.h"

#include <string>

namespace plendra {

// What the notification window acts on: an alarm clock or a calendar entry's signal.
enum class NotificationKind { AlarmClock, CalendarSignal };

// One filling of the notification window.
struct Notification {
    NotificationKind kind;
    // "al1" .. "al5" for alarm clock 1 .. 5; the record number line of a calendar entry.
    std::string number;
    // The lines describing what is due (Windows-1251).
    Lines lines;
};

}  // namespace plendra
