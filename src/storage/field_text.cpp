/*
 * Turns UTF-8 text into single Windows-1251 lines for the database, or refuses it with a message
 * for the user. A text is converted first and the converted bytes are then held to the line rules,
 * which text already in Windows-1251 can be put to directly. A group of texts is converted twice,
 * once joined and once singly, and gives either all its lines or one refusal.
 */
#include "storage/field_text.h"

#include "storage/blocks.h"
#include "storage/cp1251_text.h"

#include <optional>

namespace plendra {
namespace {

// "Поле" or "Поле \"<field>\"": the subject of every message.
std::string FieldSubject(std::string_view field) {
    return field.empty() ? std::string("Поле") : "Поле \"" + std::string(field) + "\"";
}

// The opening or closing tag line that line equals, if any.
std::optional<std::string_view> TagLineEqualTo(std::string_view line) {
    // The loops below cover the closing lines; a closing tag counts there only as the whole line,
    // so one inside a longer line passes them.
    if (const std::optional<std::string_view> open = MatchingTagLine(line)) {
        return open;
    }
    for (const RecordKind kind : kRecordKinds) {
        if (line == TagsOf(kind).close) {
            return TagsOf(kind).close;
        }
    }
    for (const ListKind kind : kListKinds) {
        if (line == TagsOf(kind).close) {
            return TagsOf(kind).close;
        }
    }
    return std::nullopt;
}

// With no field name the subject is "Текст", not FieldSubject's "Поле", which suits the joined
// check, where no one field is known.
Error NotUtf8(std::string_view field) {
    return Refusal((field.empty() ? std::string("Текст") : FieldSubject(field)) +
                   " содержит неверную последовательность байтов UTF-8.");
}

Error Unstorable(std::string_view field, std::string_view lost) {
    return Refusal((field.empty() ? std::string("Текст") : FieldSubject(field)) +
                   " содержит символы, которые нельзя сохранить: " + std::string(lost) + ".");
}

}  // namespace

Result<void> CheckFieldLine(std::string_view line, std::string_view field) {
    if (line.find_first_of("\r\n") != std::string_view::npos) {
        return Refusal(FieldSubject(field) + " не может содержать перевод строки.");
    }
    if (const std::optional<std::string_view> tag = TagLineEqualTo(line)) {
        return Refusal(FieldSubject(field) + " не может совпадать со служебной строкой " +
                       std::string(*tag) + ".");
    }
    return {};
}

Result<std::string> FieldLineFromUtf8(std::string_view utf8, std::string_view field) {
    Cp1251Conversion converted = ConvertUtf8ToCp1251(utf8);
    // Bad bytes are refused before lost characters, and the line rules come last because they work
    // on the converted bytes.
    if (converted.malformedAt) {
        return NotUtf8(field);
    }
    if (!converted.lost.empty()) {
        return Unstorable(field, converted.lost);
    }
    if (const Result<void> line = CheckFieldLine(converted.bytes, field); !line) {
        return line.Error();
    }
    return std::move(converted.bytes);
}

Result<Lines> FieldLinesFromUtf8(const std::vector<std::string>& utf8Texts) {
    // A line break is storable as a separator here, so the joined texts name each character
    // once.
    std::string joined;
    for (const std::string& text : utf8Texts) {
        joined += text;
        // The separator also stops bytes of two neighbouring texts from forming one character, as
        // D0 and 9F would.
        joined += '\n';
    }
    const Cp1251Conversion all = ConvertUtf8ToCp1251(joined);
    if (all.malformedAt) {
        return NotUtf8({});
    }
    if (!all.lost.empty()) {
        return Unstorable({}, all.lost);
    }
    Lines lines;
    lines.reserve(utf8Texts.size());
    for (const std::string& text : utf8Texts) {
        // The joined check has ruled out both conversion refusals, so a line break or a tag line
        // is what can still fail here.
        Result<std::string> line = FieldLineFromUtf8(text);
        if (!line) {
            return line.Error();
        }
        lines.push_back(std::move(*line));
    }
    return lines;
}

Error ImportRefusal(const Error& error, std::string_view file, std::string_view record) {
    std::string message = "Не удалось импортировать файл " + std::string(file);
    if (!record.empty()) {
        message += " (" + std::string(record) + ")";
    }
    // The kind is carried over, so a caller can still tell errors apart by it.
    return Error{error.kind, message + ". " + error.message};
}

}  // namespace plendra
