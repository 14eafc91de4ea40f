#include "storage/settings_lines.h"

#include "storage/blocks.h"
#include "storage/cp1251_text.h"
#include "storage/header_block.h"

#include <array>

namespace plendra {
namespace {

using K = SettingKind;

constexpr std::array<SettingButton, 6> kStartPageButtons = {{
    {"RBCont", "0"},
    {"RBNote", "1"},
    {"RBCalend", "2"},
    {"RBLinks", "3"},
    {"RBTodo", "4"},
    {"RBClock", "5"},
}};
constexpr std::array<SettingButton, 2> kTodayFormButtons = {{
    {"TodayAppearanceSt", "0"},
    {"TodayAppearanceInOne", "1"},
}};
constexpr std::array<SettingButton, 3> kWindowStateButtons = {{
    {"Windmax", "max"},
    {"Windnor", "nor"},
    {"Windmin", "min"},
}};
constexpr std::array<SettingButton, 4> kWebAddressButtons = {{
    {"NCL0", "0"},
    {"NCL1", "1"},
    {"NCL2", "2"},
    {"NCL3", "3"},
}};
constexpr std::array<SettingButton, 4> kBirthdayButtons = {{
    {"NCB0", "0"},
    {"NCB1", "1"},
    {"NCB2", "2"},
    {"NCB3", "3"},
}};
constexpr std::array<SettingButton, 2> kSortNotesButtons = {{
    {"Notsort", "1"},
    {"Notnosort", "0"},
}};

constexpr std::array<SettingLine, kSettingLineCount> kSettingLines = {{
    {0, K::Choice, "", kStartPageButtons},
    {1, K::Choice, "", kTodayFormButtons},
    {2, K::Choice, "", kWindowStateButtons},
    {3, K::Flag, "CloseB", {}},
    {4, K::Number, "SNameW", {}},
    {5, K::Number, "NameW", {}},
    {6, K::Number, "FNameW", {}},
    {7, K::Colour, "CDContT", {}},
    {8, K::Colour, "CDCont", {}},
    {9, K::Flag, "ContGrid", {}},
    {10, K::Choice, "", kWebAddressButtons},
    {11, K::Choice, "", kBirthdayButtons},
    {12, K::Colour, "CDNoteT", {}},
    {13, K::Colour, "CDNote", {}},
    {14, K::Choice, "", kSortNotesButtons},
    {15, K::Number, "CDate", {}},
    {16, K::Number, "CCat", {}},
    {17, K::Number, "CPl", {}},
    {18, K::Number, "CTxt", {}},
    {19, K::Number, "CBT", {}},
    {20, K::Number, "CET", {}},
    {21, K::Number, "CRep", {}},
    {22, K::Number, "CSig", {}},
    {23, K::Number, "CNo", {}},
    {24, K::Number, "CStS", {}},
    {25, K::Colour, "CDCallT", {}},
    {26, K::Colour, "CDCall", {}},
    {27, K::Flag, "CalGrid", {}},
    {28, K::Colour, "CDCBack", {}},
    {29, K::Colour, "CDCTxt", {}},
    {30, K::Colour, "CDCBackTxt", {}},
    {31, K::Colour, "CDCHTxt", {}},
    {32, K::Colour, "CDCNextMonthDays", {}},
    {33, K::Flag, "CalAutodel", {}},
    {34, K::Number, "LinkNameW", {}},
    {35, K::Number, "LinkCommW", {}},
    {36, K::Number, "LinkUrlW", {}},
    {37, K::Colour, "CDLinksT", {}},
    {38, K::Colour, "CDLinks", {}},
    {39, K::Flag, "LinkGrid", {}},
    {40, K::Number, "TodoPriW", {}},
    {41, K::Number, "TodoReadyW", {}},
    {42, K::Number, "TodoCommW", {}},
    {43, K::Number, "TodoBegW", {}},
    {44, K::Number, "TodoEndW", {}},
    {45, K::Number, "TodoNW", {}},
    {46, K::Colour, "CDTodoT", {}},
    {47, K::Colour, "CDTodo", {}},
    {48, K::Flag, "TodoGrid", {}},
    {49, K::Flag, "ShowLostToDo", {}},
    {50, K::Sound, "RingPath", {}},
    {51, K::Sound, "CalRingPath", {}},
    {52, K::Colour, "CDal1t", {}},
    {53, K::Colour, "CDal1", {}},
    {54, K::Colour, "CDal2t", {}},
    {55, K::Colour, "CDal2", {}},
    {56, K::Colour, "CDal3t", {}},
    {57, K::Colour, "CDal3", {}},
    {58, K::Colour, "CDal4t", {}},
    {59, K::Colour, "CDal4", {}},
    {60, K::Colour, "CDal5t", {}},
    {61, K::Colour, "CDal5", {}},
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

Result<void> RequireHeader(const DatabaseText& text) {
    if (!text.HasHeader()) {
        return Failure("В базе данных нет блока настроек.");
    }
    return {};
}

// The text a control writes to its line; none keeps the stored line.
std::optional<std::string> LineText(const SettingLine& entry, const SettingValue& value) {
    switch (entry.kind) {
        case SettingKind::Choice:
            return value.choice;
        case SettingKind::Flag:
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

Result<void> CheckStorable(const std::string& line) {
    if (line.find_first_of("\r\n") != std::string::npos) {
        return Refusal("Поле не может содержать перевод строки.");
    }
    if (const auto tag = MatchingTagLine(line)) {
        return Refusal("Поле не может совпадать со служебной строкой " + std::string(*tag) + ".");
    }
    return {};
}

}  // namespace

std::span<const SettingLine> SettingLines() {
    return kSettingLines;
}

SettingValues BlankSettingValues() {
    return SettingValues(kSettingLineCount);
}

Result<SettingValues> LoadSettingValues(const DatabaseText& text, SettingValues shown) {
    if (const Result<void> header = RequireHeader(text); !header) {
        return header.Error();
    }
    shown.resize(kSettingLineCount);
    for (const SettingLine& entry : kSettingLines) {
        const std::string& stored = text.Line(entry.line);
        SettingValue& value = shown[entry.line];
        switch (entry.kind) {
            case SettingKind::Choice:
                value.choice.reset();
                for (const SettingButton& button : entry.buttons) {
                    if (button.value == stored) {
                        value.choice = stored;
                    }
                }
                break;
            case SettingKind::Flag:
                if (stored == "0" || stored == "1") {
                    value.ticked = stored == "1";
                }
                break;
            case SettingKind::Number:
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
                value.standardSound = stored == "0";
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
    if (values.size() != kSettingLineCount) {
        return Failure("Неполный набор настроек.");
    }
    // Every text is checked before the first line is written, so a refusal writes nothing.
    std::vector<std::optional<std::string>> lines;
    lines.reserve(kSettingLineCount);
    for (const SettingLine& entry : kSettingLines) {
        std::optional<std::string> line = LineText(entry, values[entry.line]);
        if (line) {
            if (const Result<void> storable = CheckStorable(*line); !storable) {
                return storable;
            }
        }
        lines.push_back(std::move(line));
    }
    for (std::size_t line = 0; line < lines.size(); ++line) {
        if (lines[line] && *lines[line] != text.Line(line)) {
            text.SetLine(line, std::move(*lines[line]));
        }
    }
    return {};
}

Result<void> CheckHeaderLooks(const DatabaseText& text) {
    if (const Result<void> header = RequireHeader(text); !header) {
        return header;
    }
    const auto integers = [&text](std::size_t first, std::size_t count) -> Result<void> {
        for (std::size_t line = first; line < first + count; ++line) {
            if (const Result<long long> value = HeaderInteger(text, line); !value) {
                return value.Error();
            }
        }
        return {};
    };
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
    for (const Result<void>& step : steps) {
        if (!step) {
            return step;
        }
    }
    return {};
}

std::uint32_t RgbColour(int red, int green, int blue) {
    const auto part = [](int value) {
        return std::uint32_t(value < 0 ? 0 : value > 255 ? 255 : value);
    };
    return part(red) | part(green) << 8 | part(blue) << 16;
}

std::filesystem::path SoundFile(const SettingValue& sound,
                                const std::filesystem::path& currentDirectory) {
    if (sound.standardSound) {
        return currentDirectory / "alarm.wav";
    }
    return PathFromCp1251(sound.text);
}

}  // namespace plendra
