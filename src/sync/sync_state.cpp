/*
 * Turns what a sync remembers into text of one record a line and back, and moves that text to and
 * from the companion file. SyncStateText builds its lines with AppendLine, which escapes the
 * values; ParseSyncState checks the version line and leaves the rest to ReadBody, which splits and
 * unescapes lines through Values. The order of lines carries meaning: an item belongs to the last
 * collection line above it. Reading is strict, so one line out of form rejects the whole text, and
 * LoadSyncState then returns an empty state with the reason.
 */
#include "sync/sync_state.h"

#include "storage/companion_file.h"
#include "storage/line_file.h"

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace plendra {
namespace {

// ParseSyncState compares the signature and the version with the raw, still escaped fields, so
// neither may contain a byte that NeedsEscape names.
constexpr std::string_view kSignature = "plendra-sync";
constexpr std::string_view kVersion = "1";
// AppendLine indexes these digits and HexValue searches them, so both directions use upper case
// and an escape such as "%2f" is refused.
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// A byte that could end a value (space) or a line (CR, LF), any other control byte, and the
// escape itself.
bool NeedsEscape(unsigned char byte) {
    // Bytes from 0x80 up are not escaped, so UTF-8 text beyond ASCII is written as it is.
    return byte <= 0x20 || byte == 0x7F || byte == '%';
}

// A space goes before a value even when it is empty, so a collection without a sync token has two
// spaces in a row and Fields still counts the same number of values.
void AppendLine(std::string& text, std::string_view tag,
                std::initializer_list<std::string_view> values) {
    text += tag;
    for (const std::string_view value : values) {
        text += ' ';
        for (const char c : value) {
            // Where char is signed, a byte above 0x7F would be negative without this cast, and
            // would then pass for a control byte and index kHexDigits out of range.
            const auto byte = static_cast<unsigned char>(c);
            if (NeedsEscape(byte)) {
                text += '%';
                // The high four bits come first: a space, 0x20, becomes "%20", and a percent sign,
                // 0x25, becomes "%25".
                text += kHexDigits[byte >> 4];
                text += kHexDigits[byte & 15];
            } else {
                text += c;
            }
        }
    }
    text += "\r\n";
}

int HexValue(char c) {
    const std::size_t at = kHexDigits.find(c);
    return at == std::string_view::npos ? -1 : int(at);
}

// The value of an escaped field; nullopt for a bare byte that is always escaped or a broken
// escape.
std::optional<std::string> Unescaped(std::string_view field) {
    std::string value;
    value.reserve(field.size());
    for (std::size_t at = 0; at < field.size(); ++at) {
        const auto byte = static_cast<unsigned char>(field[at]);
        if (byte == '%') {
            // Both digits must lie inside the field: in "%41" the test is 2 < 3 and holds, in the
            // cut-off "%4" it is 2 < 2 and the escape counts as broken.
            const int high = at + 2 < field.size() ? HexValue(field[at + 1]) : -1;
            const int low = at + 2 < field.size() ? HexValue(field[at + 2]) : -1;
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            value += char(high * 16 + low);
            // Skips the two digits; the loop's own step passes the percent sign.
            at += 2;
        } else if (NeedsEscape(byte)) {
            return std::nullopt;
        } else {
            value += char(byte);
        }
    }
    return value;
}

// Splits at single spaces and keeps empty fields, so an empty line gives one empty field. The
// views point into line and must not outlive its text.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t space = line.find(' ', start);
        // For the last field space is npos, and npos - start is still at least the length that is
        // left, so substr stops at the end of the line.
        fields.push_back(line.substr(start, space - start));
        if (space == std::string_view::npos) {
            return fields;
        }
        start = space + 1;
    }
}

const char* CollectionKindName(CollectionKind kind) {
    return kind == CollectionKind::Calendar ? "calendar" : "addressbook";
}

const char* ItemKindName(ItemKind kind) {
    switch (kind) {
        case ItemKind::Event:
            return "event";
        case ItemKind::Task:
            return "task";
        case ItemKind::Contact:
            break;
    }
    return "contact";
}

// The reader looks names up through the writer's own function, so a renamed kind changes in both
// directions at once and files with the old name stop being readable.
std::optional<CollectionKind> CollectionKindNamed(std::string_view name) {
    for (const CollectionKind kind : {CollectionKind::Calendar, CollectionKind::AddressBook}) {
        if (name == CollectionKindName(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

std::optional<ItemKind> ItemKindNamed(std::string_view name) {
    for (const ItemKind kind : {ItemKind::Event, ItemKind::Task, ItemKind::Contact}) {
        if (name == ItemKindName(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

// The unescaped values of a line of tag with count values; nullopt when it is not one.
std::optional<std::vector<std::string>> Values(std::string_view line, std::string_view tag,
                                               std::size_t count) {
    const std::vector<std::string_view> fields = Fields(line);
    // The count must match exactly: "account" with two values has to split into three fields, and
    // a missing or an extra one makes the line invalid.
    if (fields.size() != count + 1 || fields[0] != tag) {
        return std::nullopt;
    }
    std::vector<std::string> values;
    for (std::size_t at = 1; at < fields.size(); ++at) {
        std::optional<std::string> value = Unescaped(fields[at]);
        if (!value) {
            return std::nullopt;
        }
        values.push_back(std::move(*value));
    }
    return values;
}

const char* Flag(bool on) {
    return on ? "1" : "0";
}

// Accepts just the two forms Flag writes; anything else is an error and not a false.
std::optional<bool> FlagNamed(std::string_view text) {
    if (text == "1" || text == "0") {
        return text == "1";
    }
    return std::nullopt;
}

// The settings of a "settings" line; nullopt when it is not one as the writer writes it.
std::optional<SyncSettings> SettingsOf(std::string_view line) {
    const auto values = Values(line, "settings", 5);
    if (!values) {
        return std::nullopt;
    }
    std::optional<bool> flags[4];
    for (std::size_t at = 0; at < 4; ++at) {
        flags[at] = FlagNamed((*values)[at]);
        if (!flags[at]) {
            return std::nullopt;
        }
    }
    const std::string& interval = (*values)[4];
    // Four digits are enough for the maximum of 1440. With the digit check they keep std::stoi
    // from throwing on an empty, non-numeric or overflowing value. "0" and "9999" pass here and
    // fail the range check below.
    if (interval.empty() || interval.size() > 4 ||
        interval.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int minutes = std::stoi(interval);
    if (minutes < kMinSyncInterval || minutes > kMaxSyncInterval) {
        return std::nullopt;
    }
    return SyncSettings{{*flags[0], *flags[1], *flags[2]}, *flags[3], minutes};
}

std::string_view TagOf(std::string_view line) {
    // Without a space find gives npos, and the whole line is the tag, as for "end".
    return line.substr(0, line.find(' '));
}

// Reads the lines after the version line into state; false at the first line that is not as
// the writer writes it, whose index is then in at.
bool ReadBody(const Lines& lines, std::size_t& at, SyncState& state) {
    // Index 0 is the version line, which ParseSyncState has already checked. A text that ends
    // there leaves at equal to lines.size(), which the caller reports as cut short.
    at = 1;
    const auto account = at < lines.size() ? Values(lines[at], "account", 2) : std::nullopt;
    if (!account) {
        return false;
    }
    state.account = {(*account)[0], (*account)[1]};
    ++at;
    // A file written before the settings had their line holds them at their defaults.
    if (at < lines.size() && TagOf(lines[at]) == "settings") {
        const std::optional<SyncSettings> settings = SettingsOf(lines[at]);
        if (!settings) {
            return false;
        }
        state.settings = *settings;
        ++at;
    }
    // Points into state.collections. Nodes of a std::map stay where they are when others are
    // added, so the pointer holds while lines are read. Null also means that key lines are still
    // allowed.
    SyncedCollection* collection = nullptr;
    for (; at < lines.size(); ++at) {
        const std::string_view line = lines[at];
        const std::string_view tag = TagOf(line);
        if (tag == "end") {
            // Neither a value on the closing line nor a line after it is accepted.
            return line == "end" && at + 1 == lines.size();
        }
        if (tag == "key" && collection == nullptr) {
            const auto key = Values(line, tag, 2);
            // emplace reports false for an origin already present, so a repeated key rejects the
            // text instead of one pin silently winning.
            if (!key || !state.accepted_keys.emplace((*key)[0], (*key)[1]).second) {
                return false;
            }
        } else if (tag == "collection") {
            const auto values = Values(line, tag, 4);
            const auto kind = values ? CollectionKindNamed((*values)[1]) : std::nullopt;
            if (!kind) {
                return false;
            }
            // The collection starts without items; the item lines below it fill them in. A second
            // line with the same address is refused.
            const auto [added, fresh] = state.collections.emplace(
                (*values)[0], SyncedCollection{*kind, (*values)[2], (*values)[3], {}});
            if (!fresh) {
                return false;
            }
            collection = &added->second;
        } else if (tag == "item" && collection != nullptr) {
            const auto values = Values(line, tag, 6);
            const auto kind = values ? ItemKindNamed((*values)[1]) : std::nullopt;
            // Contacts live in address books, events and tasks in calendars.
            if (!kind ||
                (*kind == ItemKind::Contact) != (collection->kind == CollectionKind::AddressBook)) {
                return false;
            }
            // Value 2 is the href, which is the key of the map and so not part of the item.
            const SyncedItem item{(*values)[0], *kind, (*values)[3], (*values)[4], (*values)[5]};
            if (!collection->items.emplace((*values)[2], item).second) {
                return false;
            }
        } else {
            // Reached by an unknown tag, by an item before the first collection and by a key after
            // one.
            return false;
        }
    }
    // Without the closing line the file was cut short.
    return false;
}

Error NotUsed(const std::filesystem::path& file, const std::string& why) {
    return Refusal("Файл состояния синхронизации " + DisplayPath(file) + " не учтён: " + why +
                   ". Следующая синхронизация заново сверит записи с сервером; ни одна запись "
                   "не потеряется.");
}

}  // namespace

std::filesystem::path SyncStatePath(const std::filesystem::path& database_file) {
    // Works on a copy: replace_extension changes the path in place, so "db/a.tdb" becomes
    // "db/a.sync".
    std::filesystem::path file = database_file;
    return file.replace_extension(".sync");
}

std::string SyncStateText(const SyncState& state) {
    std::string text;
    AppendLine(text, kSignature, {kVersion});
    AppendLine(text, "account", {state.account.server_url, state.account.user});
    const SyncSettings& settings = state.settings;
    // The string from std::to_string lives until this whole call ends, so the view of it in the
    // list is still valid while AppendLine reads it.
    AppendLine(
        text, "settings",
        {Flag(settings.kinds.events), Flag(settings.kinds.tasks), Flag(settings.kinds.contacts),
         Flag(settings.automatic), std::to_string(settings.interval_minutes)});
    for (const auto& [origin, pin] : state.accepted_keys) {
        AppendLine(text, "key", {origin, pin});
    }
    // The maps are walked in key order, so equal states give the same text. The items must
    // directly follow their collection, because ReadBody assigns them by position.
    for (const auto& [url, collection] : state.collections) {
        AppendLine(
            text, "collection",
            {url, CollectionKindName(collection.kind), collection.sync_token, collection.ctag});
        for (const auto& [href, item] : collection.items) {
            AppendLine(
                text, "item",
                {item.uid, ItemKindName(item.kind), href, item.etag, item.field_hash, item.body});
        }
    }
    AppendLine(text, "end", {});
    return text;
}

// The error texts start in lower case because NotUsed sets them after a colon in its own sentence.
Result<SyncState> ParseSyncState(std::string_view text) {
    const Lines lines = SplitLines(text);
    const std::vector<std::string_view> version =
        lines.empty() ? std::vector<std::string_view>{} : Fields(lines[0]);
    if (version.size() != 2 || version[0] != kSignature) {
        return Refusal("это не файл состояния синхронизации");
    }
    // The version is checked before any other line is read, so a file of another format is
    // reported as such and not as damaged.
    if (version[1] != kVersion) {
        return Refusal("он записан в неизвестном формате " + std::string(version[1]));
    }
    SyncState state;
    std::size_t at = 0;
    if (!ReadBody(lines, at, state)) {
        return Refusal(at < lines.size()
                           ? "он повреждён в строке " + std::to_string(at + 1)
                           : "он обрывается после строки " + std::to_string(lines.size()));
    }
    return state;
}

LoadedSyncState LoadSyncState(const std::filesystem::path& file, const DatabaseKey* key) {
    std::error_code error;
    // Just a clear "not there" counts as a missing file. When the check itself fails, the read
    // below is still tried, so its error reaches the user as a problem.
    if (!std::filesystem::exists(file, error) && !error) {
        return {};
    }
    const Result<std::string> bytes = ReadCompanionFile(file, key);
    if (!bytes) {
        return {{}, NotUsed(file, "он не читается (" + bytes.Error().message + ")")};
    }
    Result<SyncState> state = ParseSyncState(*bytes);
    if (!state) {
        return {{}, NotUsed(file, state.Error().message)};
    }
    return {std::move(*state), std::nullopt};
}

Result<void> SaveSyncState(const std::filesystem::path& file, const SyncState& state,
                           const DatabaseKey* key) {
    // The whole state is written anew on each call, with no partial update.
    return WriteCompanionFile(file, SyncStateText(state), key);
}

}  // namespace plendra
