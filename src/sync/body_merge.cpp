/*
 * Carries the changes of a local record into the body a server holds. MergedBody parses the
 * server's body, the record's (now) and an earlier one (base) into a Side each, groups the item's
 * lines into units, and takes from the record the units that differ from the base. Edits are first
 * noted per server line, as text to put in front and a flag to drop the line, and one last pass
 * writes them out, so the line indices stay valid throughout. Lines of no unit stay the server's,
 * except for a reopened task's completion; alarms and time zones are handled as whole components.
 */
#include "sync/body_merge.h"

#include "exchange/vcard_lines.h"
#include "sync/body_lines.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <vector>

namespace plendra {
namespace {

// Units that are no plain property of the record: the identity, which never changes, and the
// time stamps, which the upload sets.
constexpr std::string_view kUidUnit = "UID";
constexpr std::string_view kStampUnit = "DTSTAMP";
constexpr std::string_view kModifiedUnit = "MODIFIED";
constexpr std::string_view kStartUnit = "DTSTART";
// Covers both DTEND and DURATION, so that a DURATION on the server gives way to a DTEND from the
// record and does not stay beside it.
constexpr std::string_view kEndUnit = "END";
constexpr std::string_view kStatusUnit = "STATUS";

// A name that is neither here nor mapped to a unit in UnitOf is not compared or replaced: the
// server's STATUS of an event, for one, stays as it is.
constexpr std::array<std::string_view, 11> kEventProperties = {"DTSTART",
                                                               "SUMMARY",
                                                               "LOCATION",
                                                               "RRULE",
                                                               "X-PLENDRA-DATE",
                                                               "X-PLENDRA-TIMES",
                                                               "X-PLENDRA-SIGNAL-TIME",
                                                               "X-PLENDRA-SIGNAL",
                                                               "X-PLENDRA-NEXT-SIGNAL",
                                                               "CATEGORIES",
                                                               "UID"};
// COMPLETED and PERCENT-COMPLETE are left out on purpose of the unit rules: MergedBody drops them
// by itself when a changed status calls for it.
constexpr std::array<std::string_view, 6> kTodoProperties = {"SUMMARY", "DUE",           "PRIORITY",
                                                             "STATUS",  "X-PLENDRA-DUE", "UID"};
constexpr std::array<std::string_view, 15> kCardProperties = {"UID",
                                                              "N",
                                                              "FN",
                                                              "EMAIL",
                                                              "NOTE",
                                                              "ORG",
                                                              "TITLE",
                                                              "X-ICQ",
                                                              "X-AIM",
                                                              "X-PLENDRA-AOL",
                                                              "X-YAHOO",
                                                              "X-PLENDRA-ADDI1",
                                                              "X-PLENDRA-ADDI2",
                                                              "X-PLENDRA-MAIN-FIELD",
                                                              "CATEGORIES"};

template <std::size_t N>
bool Holds(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool HasType(const VCardProperty& property, std::string_view type) {
    return std::find(property.types.begin(), property.types.end(), type) != property.types.end();
}

// The unit a line belongs to: lines of one unit are compared, kept and taken together, as the
// import reads them into one field. Empty for a line the program does not write.
std::string UnitOf(ItemKind kind, const BodyLine& line) {
    if (kind == ItemKind::Contact) {
        const std::optional<VCardProperty> property = ParseVCardLine(line.unfolded);
        if (!property) {
            return {};
        }
        const std::string& name = property->name;
        if (name == "TEL") {
            // CELL is asked first, so a number with both types counts as TEL-CELL.
            return HasType(*property, "CELL")  ? "TEL-CELL"
                   : HasType(*property, "FAX") ? "TEL-FAX"
                                               : "TEL";
        }
        if (name == "ADR") {
            return HasType(*property, "WORK") ? "ADR-WORK" : "ADR";
        }
        if (name == "URL" || name == "X-PLENDRA-WEB-ADDRESS") {
            return "URL";
        }
        // Both names must travel together, or a new date in one line would end up beside the old
        // date in the other.
        if (name == "BDAY" || name == "X-PLENDRA-BIRTHDAY") {
            return "BDAY";
        }
        if (name == "REV") {
            return std::string(kModifiedUnit);
        }
        return Holds(kCardProperties, name) ? name : std::string();
    }
    const std::string& name = line.name;
    if (name == "DTSTAMP") {
        return std::string(kStampUnit);
    }
    if (name == "LAST-MODIFIED") {
        return std::string(kModifiedUnit);
    }
    // Tasks end here, so a DURATION or X-PLENDRA-CATEGORY line in one has no unit and is left to
    // the server.
    if (kind == ItemKind::Task) {
        return Holds(kTodoProperties, name) ? name : std::string();
    }
    if (name == "DTEND" || name == "DURATION") {
        return std::string(kEndUnit);
    }
    if (name == "X-PLENDRA-CATEGORY") {
        return "CATEGORIES";
    }
    return Holds(kEventProperties, name) ? name : std::string();
}

// One side of the merge: a body's lines and the component of the item in them.
struct Side {
    // Must stay declared before components, which is built from it: members are initialised in the
    // order of their declaration.
    std::vector<BodyLine> lines;
    std::vector<BodyComponent> components;
    // Empty when the body has no component of the wanted kind. Item() and FirstInner() dereference
    // it without a test, so callers check it first.
    std::optional<std::size_t> item;

    Side(ItemKind kind, std::string_view body)
        : lines(SplitBodyLines(body)),
          components(BodyComponents(lines, kind == ItemKind::Contact)) {
        const std::vector<std::string_view> names =
            kind == ItemKind::Contact ? std::vector<std::string_view>{"VCARD"}
            : kind == ItemKind::Task  ? std::vector<std::string_view>{"VTODO"}
                                      : std::vector<std::string_view>{"VEVENT"};
        item = ItemComponent(lines, components, names);
    }

    const BodyComponent& Item() const { return components.at(*item); }

    // The item's own lines by unit, in their order.
    std::map<std::string, std::vector<std::size_t>> Units(ItemKind kind) const {
        // The values are indices into lines in ascending order, so front() is the unit's first
        // line, where MergedBody puts a replacement.
        std::map<std::string, std::vector<std::size_t>> units;
        if (item) {
            for (const std::size_t line : Item().properties) {
                if (std::string unit = UnitOf(kind, lines[line]); !unit.empty()) {
                    units[unit].push_back(line);
                }
            }
        }
        return units;
    }

    std::vector<std::string> Unfolded(const std::vector<std::size_t>& indices) const {
        std::vector<std::string> unfolded;
        for (const std::size_t line : indices) {
            unfolded.push_back(lines[line].unfolded);
        }
        return unfolded;
    }

    // Both ends count, so Raw(i, i) gives one line. JoinedLines adds a line end to a last line
    // that had none, so that pieces can be strung together.
    std::string Raw(std::size_t first, std::size_t last) const {
        std::vector<BodyLine> range(lines.begin() + std::ptrdiff_t(first),
                                    lines.begin() + std::ptrdiff_t(last) + 1);
        return JoinedLines(range);
    }

    std::optional<std::size_t> FirstInner(std::string_view name) const {
        for (const std::size_t inner : Item().inner) {
            if (components[inner].name == name) {
                return inner;
            }
        }
        return std::nullopt;
    }

    // The view points into lines and must not outlive this Side. A missing line gives nullopt,
    // which is not the same as a line with an empty value.
    std::optional<std::string_view> FirstValue(const BodyComponent& component,
                                               std::string_view name) const {
        for (const std::size_t line : component.properties) {
            if (lines[line].name == name) {
                return lines[line].Value();
            }
        }
        return std::nullopt;
    }
};

std::string Upper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return upper;
}

// Whether an alarm of the server's item is the one the import reads the signal from: it has a
// trigger, does something and is not set before 1980, as some programs write "no alert".
bool Rings(const Side& side, const BodyComponent& alarm) {
    // An alarm without an ACTION line is not ruled out here; its trigger decides.
    if (const std::optional<std::string_view> action = side.FirstValue(alarm, "ACTION");
        action && Upper(*action) == "NONE") {
        return false;
    }
    for (const std::size_t line : alarm.properties) {
        const BodyLine& trigger = side.lines[line];
        if (trigger.name != "TRIGGER") {
            continue;
        }
        const std::string_view value = trigger.Value();
        const bool absolute =
            Upper(trigger.Parameters()).find("VALUE=DATE-TIME") != std::string::npos;
        // The first TRIGGER settles the matter. With VALUE=DATE-TIME, 19760401T005545Z gives 1976
        // and does not ring; a relative -PT15M has no year to test and rings. The digits are
        // checked first because std::stoi throws on text that is no number.
        if (absolute && value.size() >= 4 &&
            std::all_of(value.begin(), value.begin() + 4,
                        [](char c) { return c >= '0' && c <= '9'; }) &&
            std::stoi(std::string(value.substr(0, 4))) < 1980) {
            return false;
        }
        return true;
    }
    return false;
}

// What an alarm of the exports says, for comparing: its lines but the description, which
// repeats the entry's text.
std::vector<std::string> AlarmKey(const Side& side) {
    if (!side.item) {
        return {};
    }
    const std::optional<std::size_t> alarm = side.FirstInner("VALARM");
    if (!alarm) {
        return {};
    }
    // The leading entry tells an alarm with no lines to compare from no alarm at all, whose key is
    // empty.
    std::vector<std::string> key{"VALARM"};
    for (const std::size_t line : side.components[*alarm].properties) {
        if (side.lines[line].name != "DESCRIPTION") {
            key.push_back(side.lines[line].unfolded);
        }
    }
    return key;
}

bool HasTimeZone(const Side& side, std::string_view zone) {
    return std::any_of(
        side.components.begin(), side.components.end(), [&](const BodyComponent& component) {
            return component.name == "VTIMEZONE" && side.FirstValue(component, "TZID") == zone;
        });
}

}  // namespace

std::string MergedBody(const BodyMerge& merge) {
    const ItemKind kind = merge.kind;
    const Side server(kind, merge.server);
    const Side now(kind, merge.now);
    // An empty result means that no merge was made, as one of the two bodies has no item of this
    // kind. The code below relies on both items being there.
    if (!server.item || !now.item) {
        return {};
    }
    const std::optional<Side> base =
        merge.base.empty() ? std::nullopt : std::optional<Side>(Side(kind, merge.base));
    // Without a usable base every unit counts as changed. The record then wins throughout, except
    // for UID and the modification stamp, and a unit that only the server has is removed.
    const bool trust = merge.trust_base && base && base->item;
    const auto serverUnits = server.Units(kind);
    const auto nowUnits = now.Units(kind);
    const auto baseUnits = trust ? base->Units(kind) : decltype(nowUnits)();

    // The units in the order the record's export writes them, then those only the server has.
    std::vector<std::string> units;
    // The order counts for units new to the server, which all go to the same anchor one after the
    // other. Units only the server has are listed as well, since the record may have deleted them.
    for (const std::size_t line : now.Item().properties) {
        if (std::string unit = UnitOf(kind, now.lines[line]);
            !unit.empty() && std::find(units.begin(), units.end(), unit) == units.end()) {
            units.push_back(std::move(unit));
        }
    }
    for (const auto& [unit, lines] : serverUnits) {
        if (std::find(units.begin(), units.end(), unit) == units.end()) {
            units.push_back(unit);
        }
    }
    const auto linesOf = [](const auto& byUnit, const std::string& unit) {
        const auto found = byUnit.find(unit);
        return found == byUnit.end() ? std::vector<std::size_t>() : found->second;
    };
    // Compares the record with the base and not with the server: a unit the record left alone
    // keeps the server's newer text, while one it changed wins even if the server changed it too.
    // As the text is unfolded, different folding is no change.
    const auto differs = [&](const std::string& unit) {
        return !trust ||
               base->Unfolded(linesOf(baseUnits, unit)) != now.Unfolded(linesOf(nowUnits, unit));
    };
    std::vector<std::string> taken;
    for (const std::string& unit : units) {
        if (unit == kUidUnit || unit == kModifiedUnit) {
            continue;
        }
        // DTSTAMP is taken even if unchanged, and the end goes with a changed start. Say the base
        // runs 10:00 to 11:00, the record 8:00 to 11:00 and the server 14:00 to 15:00: the
        // record's end did not change, but keeping the server's would give 8:00 to 15:00, a span
        // neither side has.
        if (unit == kStampUnit || differs(unit) ||
            (unit == kEndUnit && differs(std::string(kStartUnit)))) {
            taken.push_back(unit);
        }
    }

    const BodyComponent& item = server.Item();
    // before[n] is written in front of server line n, and dropped[n] leaves out line n itself but
    // not that text. A replacement sets both.
    std::vector<std::string> before(server.lines.size() + 1);
    std::vector<bool> dropped(server.lines.size(), false);
    // New properties go in front of the first nested component, or of the item's last line if
    // there is none, so that they do not land inside an alarm.
    const std::size_t anchor =
        item.inner.empty() ? item.end : server.components[item.inner.front()].begin;
    std::string takenLines;
    for (const std::string& unit : taken) {
        const std::vector<std::size_t> replaced = linesOf(serverUnits, unit);
        std::string lines;
        for (const std::size_t line : linesOf(nowUnits, unit)) {
            lines += now.Raw(line, line);
        }
        takenLines += lines;
        before[replaced.empty() ? anchor : replaced.front()] += lines;
        for (const std::size_t line : replaced) {
            dropped[line] = true;
        }
    }
    // Renews the stamps the server's item already has and adds none where it has none. The new
    // line has just the name and the stamp, without the old line's parameters.
    for (const std::size_t line : linesOf(serverUnits, std::string(kModifiedUnit))) {
        before[line] += FoldedLine(server.lines[line].name, merge.stamp);
        dropped[line] = true;
    }
    // A task no longer done is not completed either, whatever else said it was.
    if (kind == ItemKind::Task &&
        std::find(taken.begin(), taken.end(), kStatusUnit) != taken.end() &&
        now.FirstValue(now.Item(), "STATUS") != "COMPLETED") {
        // These lines belong to no unit, so the loop over the taken units did not touch them. A
        // record without a STATUS line gets here too, as nullopt differs from "COMPLETED".
        for (const std::size_t line : item.properties) {
            const std::string& name = server.lines[line].name;
            dropped[line] = dropped[line] || name == "COMPLETED" || name == "PERCENT-COMPLETE";
        }
    }
    if (kind == ItemKind::Event) {
        const std::optional<std::size_t> nowAlarm = now.FirstInner("VALARM");
        // The order of the tests matters: base may be empty and is dereferenced only once trust
        // has shown that it is there.
        if (!trust || merge.take_alarm || AlarmKey(*base) != AlarmKey(now)) {
            std::optional<std::size_t> ringing;
            // Just the first ringing alarm is replaced; the server's other alarms stay.
            for (const std::size_t inner : item.inner) {
                if (server.components[inner].name == "VALARM" &&
                    Rings(server, server.components[inner])) {
                    ringing = inner;
                    break;
                }
            }
            // Stays empty when the record has no alarm, which turns the replacement below into a
            // removal.
            const std::string alarm =
                nowAlarm ? now.Raw(now.components[*nowAlarm].begin, now.components[*nowAlarm].end)
                         : std::string();
            if (ringing) {
                const BodyComponent& old = server.components[*ringing];
                // This has to come after the loop over the units: if this alarm is also the
                // anchor, the new properties already stand in the same slot and must come out
                // before it.
                before[old.begin] += alarm;
                std::fill(dropped.begin() + std::ptrdiff_t(old.begin),
                          dropped.begin() + std::ptrdiff_t(old.end) + 1, true);
            } else {
                before[item.end] += alarm;
            }
        }
    }
    // A time taken in the record's zone needs that zone's VTIMEZONE in the calendar.
    if (!merge.zone.empty() &&
        takenLines.find("TZID=" + std::string(merge.zone)) != std::string::npos &&
        !HasTimeZone(server, merge.zone)) {
        for (const BodyComponent& component : now.components) {
            if (component.name == "VTIMEZONE" && now.FirstValue(component, "TZID") == merge.zone) {
                // In front of the item's BEGIN line, the zone becomes a sibling of the event and
                // not a part of it.
                before[item.begin] += now.Raw(component.begin, component.end);
            }
        }
    }

    std::string body;
    // The text in front comes out for a dropped line as well, which is how a replacement takes its
    // place. A line that is kept goes out with its raw bytes, folds included.
    for (std::size_t line = 0; line < server.lines.size(); ++line) {
        body += before[line];
        if (!dropped[line]) {
            body += server.Raw(line, line);
        }
    }
    return body + before.back();
}

}  // namespace plendra
