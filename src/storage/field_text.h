#pragma once

#include "storage/database_text.h"
#include "storage/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace plendra {

// The one door through which a text becomes a field line of the database text (a record's
// field or body line, a list entry, a header line): typed in an editor, imported from a file of
// another program or of an earlier release, or given on the command line. A line may hold
// anything but a line break, and must not equal one of the sixteen tag lines, which a scan
// would take for the start or end of a block.
//
// field names the field in the messages: "Поле \"Заметка\" не может содержать перевод строки.";
// without a name they speak of the field the user is at: "Поле не может содержать перевод
// строки.".

// The Windows-1251 line of a UTF-8 text, or the refusal: "... содержит неверную
// последовательность байтов UTF-8." for a text that is not well-formed UTF-8 (nothing is
// guessed), "... содержит символы, которые нельзя сохранить: <characters>." for characters
// Windows-1251 cannot hold, "... не может содержать перевод строки." for a CR or LF, and
// "... не может совпадать со служебной строкой <tag>." for a tag line.
Result<std::string> FieldLineFromUtf8(std::string_view utf8, std::string_view field = {});

// FieldLineFromUtf8 of the texts of one record, in order: every character Windows-1251 cannot
// hold is named once, whichever text holds it, before each text is held to the other rules.
Result<Lines> FieldLinesFromUtf8(const std::vector<std::string>& utf8Texts);

// The rules for a line to store for a text that is Windows-1251 already (the files of the
// earlier releases): no CR, no LF, no tag line.
Result<void> CheckFieldLine(std::string_view line, std::string_view field = {});

// The refusal of one record of an imported file: it names the file and, where the file holds
// several records, which one ("контакт 3"), before the record's own message.
Error ImportRefusal(const Error& error, std::string_view file, std::string_view record = {});

}  // namespace plendra
