#pragma once

#include "storage/database_text.h"
#include "storage/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plendra {

// How the settings window shows one header line.
enum class SettingKind {
    Choice,  // a group of radio buttons, each standing for one stored value
    Flag,    // a check box: "1" ticked, "0" clear
    Number,  // a field of decimal digits, stored as typed
    Colour,  // a colour choice, stored as colour text
    Sound,   // a sound field: the standard sound ("0") or the full path of a wave file
};

// A radio button of a choice line and the value it stands for.
struct SettingButton {
    std::string_view name;
    std::string_view value;
};

// A header line and the control of the settings window that edits it, by design name (the
// check box, number field, colour choice or sound field; a choice line names its buttons).
struct SettingLine {
    std::size_t line;
    SettingKind kind;
    std::string_view control;
    std::span<const SettingButton> buttons;
};

// Header lines 0 to 61, each in its place: every setting line has exactly one entry.
std::span<const SettingLine> SettingLines();
inline constexpr std::size_t kSettingLineCount = 62;

// What one control of the settings window shows; only the member of the line's kind counts.
struct SettingValue {
    // Choice: the value of the ticked button; none when no button is ticked.
    std::optional<std::string> choice;
    // Flag: whether the box is ticked.
    bool ticked = false;
    // Number: the field's Windows-1251 text. Sound: the path of the chosen wave file.
    std::string text;
    // Sound: the standard sound is chosen (the field shows its name, not a path).
    bool standardSound = true;
    // Colour: the colour value ($00BBGGRR, or a system or special colour).
    std::uint32_t colour = 0;

    bool operator==(const SettingValue&) const = default;
};

// The values of all controls, indexed by header line (0 to 61).
using SettingValues = std::vector<SettingValue>;

// The controls as a window shows them before anything was loaded: no button ticked, boxes
// clear, fields empty, the standard sound, black.
SettingValues BlankSettingValues();

// The header block copied into the controls (shown: what they show now, kept where a line
// leaves a control as it is):
// - a choice line ticks the button of its value, and no button for a value that has none;
// - a flag line read as an integer: 0 clears the box, 1 ticks it, any other number leaves it
//   (a line that is no number is the conversion error);
// - a number line goes into its field unchanged;
// - a colour line read as colour text (a line that is no colour is the conversion error);
// - a sound line of "0" is the standard sound, any other text a path.
Result<SettingValues> LoadSettingValues(const DatabaseText& text, SettingValues shown);

// The controls written back into header lines 0 to 61:
// - a choice line takes the ticked button's value and keeps its stored value with none ticked;
// - a flag line "1" for a ticked box, else "0";
// - a number line the field's text as typed; an emptied field keeps the stored value, since
//   an empty width could not be converted by any later apply;
// - a colour line the colour as colour text;
// - a sound line "0" for the standard sound, else the path.
// Refused when a text could not be a stored line (a path holding a line break or equal to a
// tag line); then nothing is written.
Result<void> StoreSettingValues(DatabaseText& text, const SettingValues& values);

// Whether every line the main window's looks are applied from converts, in the order the
// apply reads them (widths and grid flags as integers, colours as colour text); the error of
// the first that does not.
Result<void> CheckHeaderLooks(const DatabaseText& text);

// The plain colour $00BBGGRR of red, green and blue parts (0 to 255 each).
std::uint32_t RgbColour(int red, int green, int blue);

// The file a sound setting plays: the standard sound is "alarm.wav" in currentDirectory.
std::filesystem::path SoundFile(const SettingValue& sound,
                                const std::filesystem::path& currentDirectory);

}  // namespace plendra
