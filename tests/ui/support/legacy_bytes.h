#pragma once

#include "widgets/cp1251.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace plendra::test {

// Lines in the file form of the earlier releases: Windows-1251, CR LF after each.
inline QByteArray LegacyFile(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += QByteArray::fromStdString(ToCp1251(line)) + "\r\n";
    }
    return bytes;
}

// An alarm file's bytes; the comment in Windows-1251.
inline QByteArray Alarm(const char* hour, const char* minute, const QString& comment,
                        const char* on) {
    return QByteArray(hour) + "\r\n" + minute + "\r\n" +
           QByteArray::fromStdString(ToCp1251(comment)) + "\r\n" + on + "\r\n";
}

// The file of an alarm clock that is switched off.
inline const QByteArray kAlarmOff = "0\r\n0\r\n0\r\n0\r\n";

// Alarm clock clock's file, relative to the program folder.
inline QString AlarmFile(int clock) {
    return QStringLiteral("alarms/alarm%1.al").arg(clock);
}

}  // namespace plendra::test
