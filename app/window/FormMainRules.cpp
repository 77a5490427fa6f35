// Rules between option controls, and the run/show switch of the start button.
// Every rule sets each state it owns outright, so running it again (once by
// the click, once more by a load or restore) changes nothing.
#include "AppTranslation.h"
#include "TFormMain.h"
#include "Utf8Text.h"
#include "ui_TFormMain.h"

namespace vellomar {

void TFormMain::CheckBox_VBRClick() {
    Ui::TFormMain& u = *m_ui;
    if (u.CheckBox_VBR->isChecked()) {
        u.ComboBox_Bitrate->setEnabled(false);
        u.CheckBox_NoVBRTag->setEnabled(true);
        u.RadioButton_VBRMinMax->setEnabled(true);
        u.RadioButton_QualitySwitch->setEnabled(true);
    } else {
        u.ComboBox_Bitrate->setEnabled(true);
        u.ComboBox_MinVBR->setEnabled(false);
        u.ComboBox_MaxVBR->setEnabled(false);
        u.ComboBox_VBRQuality->setEnabled(false);
        u.CheckBox_NoVBRTag->setEnabled(false);
        u.RadioButton_VBRMinMax->setEnabled(false);
        u.RadioButton_QualitySwitch->setEnabled(false);
    }
    RadioButton_QualitySwitchClick();
}

// Both radio buttons run the same method rule; a disabled (VBR off) method
// leaves the lists as the VBR rule set them.
void TFormMain::RadioButton_QualitySwitchClick() {
    Ui::TFormMain& u = *m_ui;
    const QRadioButton* quality = u.RadioButton_QualitySwitch;
    if (quality->isChecked() && quality->isEnabled()) {
        u.ComboBox_VBRQuality->setEnabled(true);
        u.ComboBox_MinVBR->setEnabled(false);
        u.ComboBox_MaxVBR->setEnabled(false);
    }
    const QRadioButton* minMax = u.RadioButton_VBRMinMax;
    if (minMax->isChecked() && minMax->isEnabled()) {
        u.ComboBox_VBRQuality->setEnabled(false);
        u.ComboBox_MinVBR->setEnabled(true);
        u.ComboBox_MaxVBR->setEnabled(true);
    }
}

void TFormMain::RadioButton_VBRMinMaxClick() {
    RadioButton_QualitySwitchClick();
}

// A disabled field keeps its text: switching the flag off again brings the
// typed title back.
void TFormMain::CheckBox_ID3TitleByFileNameClick() {
    m_ui->Edit_ID3Title->setEnabled(!m_ui->CheckBox_ID3TitleByFileName->isChecked());
}

void TFormMain::CheckBox_ID3ArtistByFileNameClick() {
    m_ui->Edit_ID3Artist->setEnabled(!m_ui->CheckBox_ID3ArtistByFileName->isChecked());
}

void TFormMain::Button_ClearID3TagsClick() {
    Ui::TFormMain& u = *m_ui;
    u.Edit_ID3Title->clear();
    u.Edit_ID3Artist->clear();
    u.Edit_ID3Album->clear();
    u.ComboBox_ID3Genre->setCurrentIndex(-1);
    u.Edit_ID3Year->clear();
    u.Edit_ID3Comment->clear();
}

void TFormMain::Button_SwitchClick() {
    const QString start = QTr(kStartCaption);
    m_ui->Button_LAMEem->setText(m_ui->Button_LAMEem->text() == start ? QTr(kShowParametersCaption) : start);
}

} // namespace vellomar
