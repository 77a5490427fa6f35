// Loading, saving and restoring the settings file's values in the controls.
#include "AppMessages.h"
#include "CommandLine.h"
#include "QualityPresets.h"
#include "SettingsFile.h"
#include "SettingsTable.h"
#include "TFormMain.h"
#include "TypingLimit.h"
#include "Utf8Text.h"
#include "ui_TFormMain.h"

#include <QFileInfo>
#include <QSpinBox>
#include <QStandardPaths>
#include <exception>

namespace vellomar {

namespace {

std::filesystem::path FileSystemPath(const QString& path) {
    return path.isEmpty() ? std::filesystem::path() : QFileInfo(path).filesystemFilePath();
}

// A row outside the list leaves it with no selection.
void SelectRow(QComboBox* box, int row) {
    box->setCurrentIndex(row >= 0 && row < box->count() ? row : -1);
}

// The window's control named in a row of the settings table.
template <typename Control> Control* Bound(const QWidget& form, const char* name) {
    auto* control = form.findChild<Control*>(QString::fromLatin1(name));
    if (!control)
        qFatal("The settings table names a control the window lacks: %s", name);
    return control;
}

// Whether a row of the table holds the same value in both records.
bool SameValue(const SettingBinding& row, const TEncodeSettings& a, const TEncodeSettings& b) {
    switch (row.Kind) {
    case SettingKind::ListRow:
    case SettingKind::Number:
    case SettingKind::Preset:
        return a.*row.Number == b.*row.Number;
    case SettingKind::Flag:
        return a.*row.Flag == b.*row.Flag;
    case SettingKind::Method:
        return a.VBRMethod == b.VBRMethod;
    case SettingKind::Path:
    case SettingKind::Text:
        return a.*row.Text == b.*row.Text;
    }
    return false;
}

} // namespace

TEncodeSettings TFormMain::ReadSettings() const {
    TEncodeSettings s;
    for (const SettingBinding& row : SettingsTable()) {
        switch (row.Kind) {
        case SettingKind::ListRow:
        case SettingKind::Preset:
            s.*row.Number = Bound<QComboBox>(*this, row.Control)->currentIndex();
            break;
        case SettingKind::Number:
            s.*row.Number = Bound<QSpinBox>(*this, row.Control)->value();
            break;
        case SettingKind::Flag:
            s.*row.Flag = Bound<QCheckBox>(*this, row.Control)->isChecked();
            break;
        case SettingKind::Method:
            s.VBRMethod = Bound<QRadioButton>(*this, kQualitySwitchControl)->isChecked()
                              ? VBRMethodKind::QualitySwitch
                          : Bound<QRadioButton>(*this, row.Control)->isChecked() ? VBRMethodKind::MinMax
                                                                                 : VBRMethodKind::None;
            break;
        case SettingKind::Path:
            s.*row.Text = Utf8FromQString(Bound<QLabel>(*this, row.Control)->text());
            break;
        case SettingKind::Text:
            s.*row.Text = Utf8FromQString(Bound<QLineEdit>(*this, row.Control)->text());
            break;
        }
    }
    return s;
}

// Check states are set one by one, in the file's order: the rules wired to
// `toggled` run on each change, and the final block relies on their result.
// A record sets the VBR method and leaves a field taken from the file name
// as it is; the defaults have no VBR method and fill every field. With
// `before`, only the values that differ from it are put in. The quality list
// is set once, at the end, to what the controls then give.
void TFormMain::PutInControls(const TEncodeSettings& s, ValuesFrom from, const TEncodeSettings* before) {
    m_puttingSettings = true;
    for (const SettingBinding& row : SettingsTable()) {
        if (before && SameValue(row, s, *before))
            continue;
        switch (row.Kind) {
        case SettingKind::Preset:
            break;
        case SettingKind::ListRow:
            SelectRow(Bound<QComboBox>(*this, row.Control), s.*row.Number);
            break;
        case SettingKind::Number:
            Bound<QSpinBox>(*this, row.Control)->setValue(s.*row.Number);
            break;
        case SettingKind::Flag:
            Bound<QCheckBox>(*this, row.Control)->setChecked(s.*row.Flag); // VBR off enables the bitrate list
            break;
        case SettingKind::Method:
            if (from == ValuesFrom::Defaults)
                break;
            // Checking one radio button unchecks the other.
            Bound<QRadioButton>(*this,
                                s.VBRMethod == VBRMethodKind::MinMax ? row.Control : kQualitySwitchControl)
                ->setChecked(true);
            break;
        case SettingKind::Path:
            Bound<QLabel>(*this, row.Control)->setText(QStringFromUtf8(s.*row.Text));
            break;
        case SettingKind::Text: {
            auto* edit = Bound<QLineEdit>(*this, row.Control);
            if (row.OnlyWhenOff) {
                edit->setEnabled(!(s.*row.OnlyWhenOff));
                if (s.*row.OnlyWhenOff && from == ValuesFrom::Record)
                    break;
            }
            SetTextUncut(edit, QStringFromUtf8(s.*row.Text));
            break;
        }
        }
    }
    m_puttingSettings = false;
    // "Custom" chosen on purpose stays; otherwise the list names the preset
    // the controls give, whatever the record says.
    m_ui->ComboBox_QualityPreset->setCurrentIndex(
        s.QualityPreset == kCustomPreset ? kCustomPreset : MatchingQualityPreset(ReadSettings()));
}

void TFormMain::QualityPresetChosen(int row) {
    if (row == kCustomPreset)
        return; // the controls stay as they are
    const TEncodeSettings before = ReadSettings();
    TEncodeSettings chosen = before;
    ApplyQualityPreset(chosen, row);
    chosen.QualityPreset = row;
    PutInControls(chosen, ValuesFrom::Record, &before);
}

// Any change of a control the presets set names the preset the controls now
// give, or "Custom".
void TFormMain::QualityControlChanged() {
    if (m_puttingSettings)
        return;
    m_ui->ComboBox_QualityPreset->setCurrentIndex(MatchingQualityPreset(ReadSettings()));
}

void TFormMain::ApplySettings(const TEncodeSettings& s) {
    PutInControls(s, ValuesFrom::Record);

    // Only disables: a box whose state did not change has run no rule, so
    // what the start-up left enabled is switched off here.
    const Ui::TFormMain& u = *m_ui;
    if (u.CheckBox_VBR->isChecked()) {
        u.ComboBox_Bitrate->setEnabled(false);
        if (u.RadioButton_QualitySwitch->isChecked()) {
            u.ComboBox_MinVBR->setEnabled(false);
            u.ComboBox_MaxVBR->setEnabled(false);
        } else if (u.RadioButton_VBRMinMax->isChecked()) {
            u.ComboBox_VBRQuality->setEnabled(false);
        }
    } else {
        for (QWidget* control :
             {static_cast<QWidget*>(u.ComboBox_MinVBR), static_cast<QWidget*>(u.ComboBox_MaxVBR),
              static_cast<QWidget*>(u.ComboBox_VBRQuality), static_cast<QWidget*>(u.CheckBox_NoVBRTag),
              static_cast<QWidget*>(u.RadioButton_VBRMinMax),
              static_cast<QWidget*>(u.RadioButton_QualitySwitch)})
            control->setEnabled(false);
    }
}

void TFormMain::FormActivate() {
    const TEncodeSettings current = ReadSettings();
    SettingsLoad load;
    try {
        load = LoadSettingsFile(FileSystemPath(m_settingsLoadPath), current);
    } catch (const std::exception& error) {
        load = {false, error.what(), current};
    }
    if (!load.Ok) {
        // The file is left alone; the window starts as if there were none,
        // so it is usable and a save can replace what could not be read.
        m_dialogs->ErrorBox(QStringFromUtf8(load.Message));
        load.Settings = LoadSettingsRecord(IniDocument(), current);
    }
    ApplySettings(load.Settings);
    // A first start knows no encoder yet: the one the system has on its PATH
    // is shown, and saved only when the user saves.
    if (m_ui->Label_Location->text().isEmpty())
        m_ui->Label_Location->setText(QStandardPaths::findExecutable(QStringFromUtf8(kEncoderFileName)));
}

void TFormMain::Button_SaveSettingsClick() {
    IniFileResult saved;
    try {
        saved = SaveSettingsFile(FileSystemPath(m_settingsSavePath), ReadSettings());
    } catch (const std::exception& error) {
        saved = {false, error.what()};
    }
    if (saved.Ok)
        m_dialogs->InformationBox(QTr(kSettingsSaved));
    else
        m_dialogs->ErrorBox(QStringFromUtf8(saved.Message));
}

// The defaults go in in the file's order, as a load puts values in; the
// VBR method is no default and stays as it is.
void TFormMain::Button_RestoreDefaultsClick() {
    PutInControls(TEncodeSettings(), ValuesFrom::Defaults);
    // VBR is off now: its method and lists are out of use, whatever was checked.
    for (QWidget* control :
         {static_cast<QWidget*>(m_ui->RadioButton_VBRMinMax),
          static_cast<QWidget*>(m_ui->RadioButton_QualitySwitch),
          static_cast<QWidget*>(m_ui->ComboBox_VBRQuality), static_cast<QWidget*>(m_ui->ComboBox_MinVBR),
          static_cast<QWidget*>(m_ui->ComboBox_MaxVBR), static_cast<QWidget*>(m_ui->CheckBox_NoVBRTag)})
        control->setEnabled(false);
}

} // namespace vellomar
