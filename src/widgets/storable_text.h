#pragma once

#include "storage/database_text.h"
#include "storage/result.h"

#include <QString>
#include <QStringList>

namespace plendra {

// The Windows-1251 lines of typed texts that are to become lines of the database text, or why
// they cannot, through the one door of field text (FieldLinesFromUtf8): a text equal to a tag
// line would be taken for the start or end of a block ("Поле не может совпадать со служебной
// строкой <tag>."), a line break would split the line ("Поле не может содержать перевод
// строки."), and a character Windows-1251 cannot hold would be lost ("Текст содержит символы,
// которые нельзя сохранить: <characters>.").
Result<Lines> StorableLines(const QStringList& texts);

// The lines of a multi-line text box as they are stored: one per line break typed; a final
// empty line after the last line break does not count, so an empty box has no lines and a box
// holding only a line break has one empty line.
QStringList BoxLines(const QString& boxText);

// The text a multi-line text box shows for lines, which BoxLines gives back as they are: the
// lines joined by line breaks, with a final line break only when the last line is itself
// empty, so that typing at the end goes on in the last line rather than starting an empty one.
QString BoxText(const QStringList& lines);

}  // namespace plendra
