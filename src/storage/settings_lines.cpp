/*
 * Moves the first 62 header lines of a database text into the values of the settings controls and
 * back, driven by one constant table that gives each line its kind and its control or buttons.
 * Loading parses a stored line by its kind into one SettingValue; storing turns each value back
 * into text, checks all of them and only then writes the lines that differ. Table, value vector
 * and header share one index, the line number, and a compile-time check holds the table to it. A
 * separate check converts the lines the looks are applied from without keeping the results, and
 * two helpers build a colour number and find a sound's file. The functions that take a database
 * text first refuse one without a header.
 */
#include "storage/settings_lines.h"

#include "storage/blocks.h"
#include "storage/cp1251_text.h"
#include "storage/field_text.h"
#include "storage/header_block.h"
#include "storage/integer_text.h"

#include <array>

namespace plendra {
namespace {

using K = SettingKind;

// The button arrays stand before the table and have static storage, because the table's spans
// point into them and are handed out to callers.
constexpr std::array<SettingButton, 6> kStartPageButtons = {{
    {.name = "RBCont", .value = "0"},
    {.name = "RBNote", .value = "1"},
    {.name = "RBCalend", .value = "2"},
    {.name = "RBLinks", .value = "3"},
    {.name = "RBTodo", .value = "4"},
    {.name = "RBClock", .value = "5"},
}};
constexpr std::array<SettingButton, 2> kTodayFormButtons = {{
    {.name = "TodayAppearanceSt", .value = "0"},
    {.name = "TodayAppearanceInOne", .value = "1"},
}};
// The stored values here are words, not digits, which is why choice values are compared as text
// and not parsed.
constexpr std::array<SettingButton, 3> kWindowStateButtons = {{
    {.name = "Windmax", .value = "max"},
    {.name = "Windnor", .value = "nor"},
    {.name = "Windmin", .value = "min"},
}};
constexpr std::array<SettingButton, 4> kWebAddressButtons = {{
    {.name = "NCL0", .value = "0"},
    {.name = "NCL1", .value = "1"},
    {.name = "NCL2", .value = "2"},
    {.name = "NCL3", .value = "3"},
}};
constexpr std::array<SettingButton, 4> kBirthdayButtons = {{
    {.name = "NCB0", .value = "0"},
    {.name = "NCB1", .value = "1"},
    {.name = "NCB2", .value = "2"},
    {.name = "NCB3", .value = "3"},
}};
// The button for "1" comes first: a button is found by its value, so its position in the array
// carries no meaning.
constexpr std::array<SettingButton, 2> kSortNotesButtons = {{
    {.name = "Notsort", .value = "1"},
    {.name = "Notnosort", .value = "0"},
}};

// A choice line has an empty control name and a list of buttons; lines of the other kinds have a
// control name and no buttons. The kind decides how a line is parsed and written, so changing it
// changes the stored format of that line.
constexpr std::array<SettingLine, kSettingLineCount> kSettingLines = {{
    {.line = 0, .kind = K::Choice, .control = "", .buttons = kStartPageButtons},
    {.line = 1, .kind = K::Choice, .control = "", .buttons = kTodayFormButtons},
    {.line = 2, .kind = K::Choice, .control = "", .buttons = kWindowStateButtons},
    {.line = 3, .kind = K::Flag, .control = "CloseB", .buttons = {}},
    {.line = 4, .kind = K::Number, .control = "SNameW", .buttons = {}},
    {.line = 5, .kind = K::Number, .control = "NameW", .buttons = {}},
    {.line = 6, .kind = K::Number, .control = "FNameW", .buttons = {}},
    {.line = 7, .kind = K::Colour, .control = "CDContT", .buttons = {}},
    {.line = 8, .kind = K::Colour, .control = "CDCont", .buttons = {}},
    {.line = 9, .kind = K::Flag, .control = "ContGrid", .buttons = {}},
    {.line = 10, .kind = K::Choice, .control = "", .buttons = kWebAddressButtons},
    {.line = 11, .kind = K::Choice, .control = "", .buttons = kBirthdayButtons},
    {.line = 12, .kind = K::Colour, .control = "CDNoteT", .buttons = {}},
    {.line = 13, .kind = K::Colour, .control = "CDNote", .buttons = {}},
    {.line = 14, .kind = K::Choice, .control = "", .buttons = kSortNotesButtons},
    {.line = 15, .kind = K::Number, .control = "CDate", .buttons = {}},
    {.line = 16, .kind = K::Number, .control = "CCat", .buttons = {}},
    {.line = 17, .kind = K::Number, .control = "CPl", .buttons = {}},
    {.line = 18, .kind = K::Number, .control = "CTxt", .buttons = {}},
    {.line = 19, .kind = K::Number, .control = "CBT", .buttons = {}},
    {.line = 20, .kind = K::Number, .control = "CET", .buttons = {}},
    {.line = 21, .kind = K::Number, .control = "CRep", .buttons = {}},
    {.line = 22, .kind = K::Number, .control = "CSig", .buttons = {}},
    {.line = 23, .kind = K::Number, .control = "CNo", .buttons = {}},
    {.line = 24, .kind = K::Number, .control = "CStS", .buttons = {}},
    {.line = 25, .kind = K::Colour, .control = "CDCallT", .buttons = {}},
    {.line = 26, .kind = K::Colour, .control = "CDCall", .buttons = {}},
    {.line = 27, .kind = K::Flag, .control = "CalGrid", .buttons = {}},
    {.line = 28, .kind = K::Colour, .control = "CDCBack", .buttons = {}},
    {.line = 29, .kind = K::Colour, .control = "CDCTxt", .buttons = {}},
    {.line = 30, .kind = K::Colour, .control = "CDCBackTxt", .buttons = {}},
    {.line = 31, .kind = K::Colour, .control = "CDCHTxt", .buttons = {}},
    {.line = 32, .kind = K::Colour, .control = "CDCNextMonthDays", .buttons = {}},
    {.line = 33, .kind = K::Flag, .control = "CalAutodel", .buttons = {}},
    {.line = 34, .kind = K::Number, .control = "LinkNameW", .buttons = {}},
    {.line = 35, .kind = K::Number, .control = "LinkCommW", .buttons = {}},
    {.line = 36, .kind = K::Number, .control = "LinkUrlW", .buttons = {}},
    {.line = 37, .kind = K::Colour, .control = "CDLinksT", .buttons = {}},
    {.line = 38, .kind = K::Colour, .control = "CDLinks", .buttons = {}},
    {.line = 39, .kind = K::Flag, .control = "LinkGrid", .buttons = {}},
    {.line = 40, .kind = K::Number, .control = "TodoPriW", .buttons = {}},
    {.line = 41, .kind = K::Number, .control = "TodoReadyW", .buttons = {}},
    {.line = 42, .kind = K::Number, .control = "TodoCommW", .buttons = {}},
    {.line = 43, .kind = K::Number, .control = "TodoBegW", .buttons = {}},
    {.line = 44, .kind = K::Number, .control = "TodoEndW", .buttons = {}},
    {.line = 45, .kind = K::Number, .control = "TodoNW", .buttons = {}},
    {.line = 46, .kind = K::Colour, .control = "CDTodoT", .buttons = {}},
    {.line = 47, .kind = K::Colour, .control = "CDTodo", .buttons = {}},
    {.line = 48, .kind = K::Flag, .control = "TodoGrid", .buttons = {}},
    {.line = 49, .kind = K::Flag, .control = "ShowLostToDo", .buttons = {}},
    {.line = 50, .kind = K::Sound, .control = "RingPath", .buttons = {}},
    {.line = 51, .kind = K::Sound, .control = "CalRingPath", .buttons = {}},
    {.line = 52, .kind = K::Colour, .control = "CDal1t", .buttons = {}},
    {.line = 53, .kind = K::Colour, .control = "CDal1", .buttons = {}},
    {.line = 54, .kind = K::Colour, .control = "CDal2t", .buttons = {}},
    {.line = 55, .kind = K::Colour, .control = "CDal2", .buttons = {}},
    {.line = 56, .kind = K::Colour, .control = "CDal3t", .buttons = {}},
    {.line = 57, .kind = K::Colour, .control = "CDal3", .buttons = {}},
    {.line = 58, .kind = K::Colour, .control = "CDal4t", .buttons = {}},
    {.line = 59, .kind = K::Colour, .control = "CDal4", .buttons = {}},
    {.line = 60, .kind = K::Colour, .control = "CDal5t", .buttons = {}},
    {.line = 61, .kind = K::Colour, .control = "CDal5", .buttons = {}},
}};

// Every entry sits at the index of its line, so a line's entry is found by index.
constexpr bool EntriesInPlace() {
    for (std::size_t i = 0; i < kSettingLines.size(); ++i) {
        if (kSettingLines[i].line != i) {
            return false;
        }
    }
    return true;
}
static_assert(EntriesInPlace());

// Called before any header line is read or written, so the code after it can use the line numbers
// of the table without checking each one.
Result<void> RequireHeader(const DatabaseText& text) {
    if (!text.HasHeader()) {
        return Failure("В базе данных нет блока настроек.");
    }
    return {};
}

// The text a control writes to its line; none keeps the stored line.
std::optional<std::string> LineText(const SettingLine& entry, const SettingValue& value) {
    // The switch has no default; the return after it serves only a kind outside the enumeration
    // and keeps the stored line.
    switch (entry.kind) {
        case SettingKind::Choice:
            // With no button ticked this is already empty, so a stored value that matches no
            // button survives a load followed by a store.
            return value.choice;
        case SettingKind::Flag:
            // The text is always rewritten in this short form: a line "00" loads as a clear box
            // and is stored as "0".
            return value.ticked ? "1" : "0";
        case SettingKind::Number:
            if (value.text.empty()) {
                return std::nullopt;
            }
            return value.text;
        case SettingKind::Colour:
            return ColourText(value.colour);
        case SettingKind::Sound:
            return value.standardSound ? std::string("0") : value.text;
    }
    return std::nullopt;
}

}  // namespace

// The span refers to a constant of static storage, so it stays valid for the whole run.
std::span<const SettingLine> SettingLines() {
    return kSettingLines;
}

// Gives exactly the size StoreSettingValues insists on; the starting state comes from the default
// members of SettingValue.
SettingValues BlankSettingValues() {
    return SettingValues(kSettingLineCount);
}

// Works on its own copy of shown, so when a line fails to convert, the caller gets only the error
// and no half-loaded set.
Result<SettingValues> LoadSettingValues(const DatabaseText& text, SettingValues shown) {
    if (const Result<void> header = RequireHeader(text); !header) {
        return header.Error();
    }
    // A set that is too short is filled up with blank values and one that is too long is cut, so
    // every index below is valid.
    shown.resize(kSettingLineCount);
    for (const SettingLine& entry : kSettingLines) {
        const std::string& stored = text.Line(entry.line);
        SettingValue& value = shown[entry.line];
        switch (entry.kind) {
            case SettingKind::Choice:
                // Cleared before the search, so a value without a button does not leave the
                // previously ticked one in place.
                value.choice.reset();
                for (const SettingButton& button : entry.buttons) {
                    // An exact match of text: "00" ticks nothing, although a flag line would take
                    // it for 0.
                    if (button.value == stored) {
                        value.choice = stored;
                    }
                }
                break;
            case SettingKind::Flag: {
                // An integer, as the looks of the lists read it: "00" clears as "0" does.
                const Result<long long> flag = ParseInteger(stored);
                // One line that does not convert ends the whole load, and the lines after it are
                // not looked at.
                if (!flag) {
                    return flag.Error();
                }
                // For a stored "2" the box stays as shown. A later store still writes the box, so
                // with a clear box that line becomes "0".
                if (*flag == 0 || *flag == 1) {
                    value.ticked = *flag == 1;
                }
                break;
            }
            case SettingKind::Number:
                // Taken without parsing, so text that is no number does not fail here;
                // CheckHeaderLooks is what converts the widths.
                value.text = stored;
                break;
            case SettingKind::Colour: {
                const Result<std::uint32_t> colour = ParseColourText(stored);
                if (!colour) {
                    return colour.Error();
                }
                value.colour = *colour;
                break;
            }
            case SettingKind::Sound:
                // Only the exact text "0" means the standard sound; "00" or an empty line counts
                // as a path.
                value.standardSound = stored == "0";
                // Emptied for the standard sound, so that a path shown earlier does not linger in
                // the value.
                value.text = value.standardSound ? std::string() : stored;
                break;
        }
    }
    return shown;
}

Result<void> StoreSettingValues(DatabaseText& text, const SettingValues& values) {
    if (const Result<void> header = RequireHeader(text); !header) {
        return header;
    }
    // Values are looked up by line number below, so a shorter set would be read past its end.
    if (values.size() != kSettingLineCount) {
        return Failure("Неполный набор настроек.");
    }
    // Every text is checked before the first line is written, so a refusal writes nothing.
    std::vector<std::optional<std::string>> lines;
    lines.reserve(kSettingLineCount);
    for (const SettingLine& entry : kSettingLines) {
        // No text here means the stored line is to stay, so there is nothing to check for it
        // either.
        std::optional<std::string> line = LineText(entry, values[entry.line]);
        if (line) {
            if (const Result<void> storable = CheckFieldLine(*line); !storable) {
                return storable;
            }
        }
        // Lines without a new text are pushed too: the position in this vector is the header line
        // number, which holds because the table is in line order.
        lines.push_back(std::move(line));
    }
    for (std::size_t line = 0; line < lines.size(); ++line) {
        // A line is written only when it has a new text that differs from the stored one, so
        // storing unchanged settings makes no SetLine call.
        if (lines[line] && *lines[line] != text.Line(line)) {
            text.SetLine(line, std::move(*lines[line]));
        }
    }
    return {};
}

// Collects one result for each run of lines, then returns the first failure in the order of the
// array.
Result<void> CheckHeaderLooks(const DatabaseText& text) {
    if (const Result<void> header = RequireHeader(text); !header) {
        return header;
    }
    // Checks count lines starting at first and stops at the first that does not convert; the
    // number itself is dropped.
    const auto integers = [&text](std::size_t first, std::size_t count) -> Result<void> {
        for (std::size_t line = first; line < first + count; ++line) {
            if (const Result<long long> value = HeaderInteger(text, line); !value) {
                return value.Error();
            }
        }
        return {};
    };
    // The same for colour lines; a count of 2 covers the line given and the one after it.
    const auto colours = [&text](std::size_t first, std::size_t count) -> Result<void> {
        for (std::size_t line = first; line < first + count; ++line) {
            if (const Result<std::uint32_t> value = HeaderColour(text, line); !value) {
                return value.Error();
            }
        }
        return {};
    };
    // The order of the apply: each list's widths, colours and grid; the month calendar after
    // the calendar list; the alarm clocks last.
    const Result<void> steps[] = {
        integers(header::kContactsWidths, header::kContactsColumns),
        colours(header::kContactsText, 2),
        integers(header::kContactsGrid, 1),
        colours(header::kNoteText, 2),
        integers(header::kCalendarWidths, header::kCalendarColumns),
        colours(header::kCalendarText, 2),
        integers(header::kCalendarGrid, 1),
        colours(header::kMonthBackground, 5),
        integers(header::kLinksWidths, header::kLinksColumns),
        colours(header::kLinksText, 2),
        integers(header::kLinksGrid, 1),
        integers(header::kTasksWidths, header::kTasksColumns),
        colours(header::kTasksText, 2),
        integers(header::kTasksGrid, 1),
        colours(header::AlarmText(1), 2 * header::kAlarmClocks),
    };
    // All the runs have been checked by now, since the array is filled before this loop; its order
    // alone decides which error the caller sees.
    for (const Result<void>& step : steps) {
        if (!step) {
            return step;
        }
    }
    return {};
}

// Red goes into the lowest byte and blue into the third: 255, 128, 0 gives 0x0080FF.
std::uint32_t RgbColour(int red, int green, int blue) {
    // Parts outside the range are clamped, 300 to 255 and -5 to 0, so that none spills into its
    // neighbour's byte.
    const auto part = [](int value) {
        return std::uint32_t(value < 0 ? 0 : value > 255 ? 255 : value);
    };
    return part(red) | part(green) << 8 | part(blue) << 16;
}

std::filesystem::path SoundFile(const SettingValue& sound,
                                const std::filesystem::path& currentDirectory) {
    // The flag decides alone; any text in the value is ignored for the standard sound.
    if (sound.standardSound) {
        return currentDirectory / "alarm.wav";
    }
    // The chosen path is converted from Windows-1251 and used as it is, without being joined to
    // currentDirectory.
    return PathFromCp1251(sound.text);
}

}  // namespace plendra
