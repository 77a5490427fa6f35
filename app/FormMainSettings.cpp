// Loading, saving and restoring the settings file's values in the controls.
#include "SettingsFile.h"
#include "TFormMain.h"
#include "TypingLimit.h"
#include "ui_TFormMain.h"

#include <QFileInfo>
#include <exception>

namespace vellomar {

namespace {

constexpr char kSettingsSaved[] = "Settings Saved!";

std::filesystem::path FileSystemPath(const QString& path) {
    return QFileInfo(path).filesystemFilePath();
}

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// A row outside the list leaves it with no selection.
void SelectRow(QComboBox* box, int row) {
    box->setCurrentIndex(row >= 0 && row < box->count() ? row : -1);
}

// Check states are set one by one, in the file's order: the rules wired to
// `toggled` run on each change, and the final block relies on their result.
void ApplySettings(Ui::TFormMain& u, const TEncodeSettings& s) {
    SelectRow(u.ComboBox_Bitrate, s.Bitrate);
    SelectRow(u.ComboBox_Output, s.Output);
    u.Label_Location->setText(FromUtf8(s.Location));
    u.Label_MP3Dir->setText(FromUtf8(s.MP3Dir));
    u.Label_WAVDir->setText(FromUtf8(s.WAVDir));
    u.CheckBox_ShowLAMEWindow->setChecked(s.ShowLAMEWindow);
    u.SpinEdit_EncodesAtOnce->setValue(s.EncodesAtOnce);
    u.CheckBox_ImprovedQuality->setChecked(s.ImprovedQuality);
    u.CheckBox_PsychoAcoustics->setChecked(s.PsychoAcoustics);
    u.CheckBox_CRC->setChecked(s.CRC);
    u.CheckBox_Original->setChecked(s.Original);
    u.CheckBox_Copyright->setChecked(s.Copyright);
    u.CheckBox_DeleteWAVFile->setChecked(s.DeleteWAVFile);
    u.CheckBox_ATHOnly->setChecked(s.ATHOnly);
    u.CheckBox_Voice->setChecked(s.Voice);
    u.CheckBox_SwapBytes->setChecked(s.SwapBytes);
    u.CheckBox_Filters->setChecked(s.Filters);
    u.CheckBox_ShortBlocks->setChecked(s.ShortBlocks);
    u.CheckBox_BlockTypeControl->setChecked(s.BlockTypeControl);
    u.CheckBox_BitReservoir->setChecked(s.BitReservoir);
    u.CheckBox_Scalefac->setChecked(s.Scalefac);
    u.CheckBox_SubBlock->setChecked(s.SubBlock);
    u.CheckBox_VBR->setChecked(s.VBR);

    // Checking one radio button unchecks the other.
    if (s.VBRMethod == TVBRMethod::MinMax)
        u.RadioButton_VBRMinMax->setChecked(true);
    else
        u.RadioButton_QualitySwitch->setChecked(true);

    SelectRow(u.ComboBox_MinVBR, s.MinVBR);
    SelectRow(u.ComboBox_MaxVBR, s.MaxVBR);
    SelectRow(u.ComboBox_VBRQuality, s.VBRQuality);
    u.CheckBox_NoVBRTag->setChecked(s.NoVBRTag);

    // A field taken from the file name keeps whatever text it holds.
    u.CheckBox_ID3TitleByFileName->setChecked(s.ID3TitleByFileName);
    u.Edit_ID3Title->setEnabled(!s.ID3TitleByFileName);
    if (!s.ID3TitleByFileName)
        SetTextUncut(u.Edit_ID3Title, FromUtf8(s.ID3Title));
    u.CheckBox_ID3ArtistByFileName->setChecked(s.ID3ArtistByFileName);
    u.Edit_ID3Artist->setEnabled(!s.ID3ArtistByFileName);
    if (!s.ID3ArtistByFileName)
        SetTextUncut(u.Edit_ID3Artist, FromUtf8(s.ID3Artist));

    SetTextUncut(u.Edit_ID3Album, FromUtf8(s.ID3Album));
    SetTextUncut(u.Edit_ID3Year, FromUtf8(s.ID3Year));
    SetTextUncut(u.Edit_ID3Comment, FromUtf8(s.ID3Comment));
    SelectRow(u.ComboBox_ID3Genre, s.ID3Genre);

    // Only disables: a box whose state did not change has run no rule, so
    // what the start-up left enabled is switched off here.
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

} // namespace

void TFormMain::FormActivate() {
    const TEncodeSettings current = ReadSettings();
    SettingsLoad load;
    try {
        load = LoadSettingsFile(FileSystemPath(m_settingsFilePath), current);
    } catch (const std::exception& error) {
        load = {false, error.what(), current};
    }
    if (!load.Ok) {
        // The file is left alone; the window starts as if there were none,
        // so it is usable and a save can replace what could not be read.
        m_dialogs->ErrorBox(FromUtf8(load.Message));
        load.Settings = LoadSettingsRecord(IniDocument(), current);
    }
    ApplySettings(*m_ui, load.Settings);
}

void TFormMain::Button_SaveSettingsClick() {
    IniFileResult saved;
    try {
        saved = SaveSettingsFile(FileSystemPath(m_settingsFilePath), ReadSettings());
    } catch (const std::exception& error) {
        saved = {false, error.what()};
    }
    if (saved.Ok)
        m_dialogs->InformationBox(QString::fromLatin1(kSettingsSaved));
    else
        m_dialogs->ErrorBox(FromUtf8(saved.Message));
}

void TFormMain::Button_RestoreDefaultsClick() {
    const TEncodeSettings d;
    Ui::TFormMain& u = *m_ui;
    SelectRow(u.ComboBox_Bitrate, d.Bitrate);
    SelectRow(u.ComboBox_Output, d.Output);
    u.CheckBox_ImprovedQuality->setChecked(d.ImprovedQuality);
    u.CheckBox_PsychoAcoustics->setChecked(d.PsychoAcoustics);
    u.CheckBox_Original->setChecked(d.Original);
    u.CheckBox_CRC->setChecked(d.CRC);
    u.CheckBox_Copyright->setChecked(d.Copyright);
    u.CheckBox_DeleteWAVFile->setChecked(d.DeleteWAVFile);
    u.CheckBox_ATHOnly->setChecked(d.ATHOnly);
    u.CheckBox_Voice->setChecked(d.Voice);
    u.CheckBox_SwapBytes->setChecked(d.SwapBytes);
    u.CheckBox_Filters->setChecked(d.Filters);
    u.CheckBox_ShortBlocks->setChecked(d.ShortBlocks);
    u.CheckBox_BlockTypeControl->setChecked(d.BlockTypeControl);
    u.CheckBox_SubBlock->setChecked(d.SubBlock);
    u.CheckBox_Scalefac->setChecked(d.Scalefac);
    u.CheckBox_BitReservoir->setChecked(d.BitReservoir);
    u.CheckBox_VBR->setChecked(d.VBR); // its rule enables the bitrate list again

    // The method is not a default: the radio buttons keep their checked state.
    u.RadioButton_VBRMinMax->setEnabled(false);
    u.RadioButton_QualitySwitch->setEnabled(false);
    u.ComboBox_VBRQuality->setEnabled(false);
    SelectRow(u.ComboBox_VBRQuality, d.VBRQuality);
    u.ComboBox_MinVBR->setEnabled(false);
    u.ComboBox_MaxVBR->setEnabled(false);
    SelectRow(u.ComboBox_MinVBR, d.MinVBR);
    SelectRow(u.ComboBox_MaxVBR, d.MaxVBR);
    u.CheckBox_NoVBRTag->setEnabled(false);
    u.CheckBox_NoVBRTag->setChecked(d.NoVBRTag);

    u.Label_Location->clear();
    u.Label_MP3Dir->clear();
    u.Label_WAVDir->clear();

    u.CheckBox_ID3TitleByFileName->setChecked(d.ID3TitleByFileName);
    u.Edit_ID3Title->setEnabled(false);
    u.Edit_ID3Title->clear();
    u.CheckBox_ID3ArtistByFileName->setChecked(d.ID3ArtistByFileName);
    u.Edit_ID3Artist->setEnabled(false);
    u.Edit_ID3Artist->clear();
    u.Edit_ID3Album->clear();
    u.Edit_ID3Year->clear();
    u.Edit_ID3Comment->clear();
    SelectRow(u.ComboBox_ID3Genre, d.ID3Genre);
    u.CheckBox_ShowLAMEWindow->setChecked(d.ShowLAMEWindow);
    u.SpinEdit_EncodesAtOnce->setValue(d.EncodesAtOnce);
}

} // namespace vellomar
