#pragma once

// One row per setting: the field of TEncodeSettings, the window control that
// shows it, and its section and key in SETTINGS.INI. The rows stand in file
// order, which is the order a save writes them and a load reads them into the
// controls (check states are set one by one in this order, so the rules wired
// to them run as they would for a user). The default of a setting is the
// field's initializer in TEncodeSettings.
//
// Reading the controls, applying a record to them, restoring the defaults,
// loading from and storing into the file all walk this table, so adding a
// plain check-box setting is:
//   1. a `bool` field with its default in TEncodeSettings (and its use, e.g.
//      in BuildBaseCommand),
//   2. a QCheckBox with that control name in TFormMain.ui,
//   3. one row here: {.Kind = SettingKind::Flag, .Section = ..., .Key = ...,
//      .Control = "CheckBox_...", .Flag = &TEncodeSettings::...}.
// A number shown in a spin box is a Number row the same way (with .Fit to
// bring a stored value into the allowed range).

#include "EncodeSettings.h"

#include <span>
#include <string>
#include <string_view>

namespace vellomar {

enum class SettingKind {
    ListRow, // a drop-down list's row: an integer key; a row outside the list reads as no selection
    Path,    // a label showing a chosen path: a text key; restored to empty
    Flag,    // a check box: "1"/"0"
    Method,  // the two VBR method radio buttons: "Method", 0 = Quality Switch, 1 = anything else
    Text,    // an edit field: a text key
    Number,  // a spin box: an integer key
    Preset,  // the quality preset list: its row, stored as the preset's first word
};

struct SettingBinding {
    SettingKind Kind;
    std::string_view Section;
    std::string_view Key;
    const char* Control; // object name in the window; Method: the Min/Max radio button

    int TEncodeSettings::*Number = nullptr;       // ListRow, Number, Preset
    bool TEncodeSettings::*Flag = nullptr;        // Flag
    std::string TEncodeSettings::*Text = nullptr; // Path, Text
    int Rows = 0;                                 // ListRow: rows of the list
    bool WriteNoSelection = false; // ListRow: no selection is written as -1 (else the key is left)
    bool Inverted = false;         // Flag: the key holds the opposite of the check box
    bool TEncodeSettings::*OnlyWhenOff =
        nullptr;               // Text: read, written and editable only while this flag is off
    int (*Fit)(int) = nullptr; // Number: brings a stored value into range
};

// Every setting, in file order.
std::span<const SettingBinding> SettingsTable();

// The Quality Switch radio button, the other half of the Method row.
inline constexpr const char* kQualitySwitchControl = "RadioButton_QualitySwitch";

} // namespace vellomar
