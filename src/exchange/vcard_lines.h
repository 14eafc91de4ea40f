#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plendra {

// The content lines of vCard files (RFC 2426): "NAME;PARAM=VALUE:value", folded at 75 octets.

// A text value with "\", ",", ";" and line breaks escaped.
std::string EscapeVCardText(std::string_view utf8);

// One content line, CR LF included, folded into lines of at most 75 octets (continuations
// start with a space); a fold never splits a UTF-8 character. value is written as it is
// (escape it first).
std::string FoldedVCardLine(std::string_view nameAndParameters, std::string_view value);

// A content line as read: the name and parameter names upper-case, without a group prefix
// ("item1.").
struct VCardProperty {
    std::string name;
    // TYPE values, upper-case, from "TYPE=A,B" and from bare parameters ("CELL").
    std::vector<std::string> types;
    // The value, quoted-printable decoded when the line says so, in UTF-8 (a CHARSET of
    // Windows-1251 or KOI8-R converted), still escaped.
    std::string value;
    // The CHARSET the line names when it is none of UTF-8, US-ASCII, Windows-1251 and KOI8-R:
    // the value is then as the file holds it.
    std::string unknownCharset;
};

// The index of the colon that ends the name and parameters of an unfolded content line (of
// vCard or iCalendar): the first one outside quotes; npos without one.
std::size_t ValueColon(std::string_view line);

// The property of one unfolded content line; none for a line without ":".
std::optional<VCardProperty> ParseVCardLine(std::string_view line);

// One card: its properties in order.
using VCard = std::vector<VCardProperty>;

// The cards of a file, each handed to visit as soon as it is read: unfolds lines (CR LF, LF or
// CR followed by a space or a tab), joins the soft line breaks of quoted-printable values, and
// collects the lines between BEGIN:VCARD and END:VCARD (a card without its END line ends where
// the next begins or the file ends). Lines outside a card and lines without ":" are passed over.
// visit returns false to stop; false then.
bool ForEachVCard(std::string_view file, const std::function<bool(const VCard&)>& visit);

// The parts of a structured value split at unescaped separator, each unescaped ("\n" and
// "\N" become a line break).
std::vector<std::string> SplitVCardValue(std::string_view value, char separator);

// The whole value unescaped.
std::string UnescapeVCardText(std::string_view value);

}  // namespace plendra
