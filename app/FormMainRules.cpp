// Rules between option controls, and the run/show switch of the start button.
#include "TFormMain.h"
#include "ui_TFormMain.h"

namespace vellomar {

void TFormMain::CheckBox_VBRClick() {}

void TFormMain::RadioButton_QualitySwitchClick() {}

void TFormMain::RadioButton_VBRMinMaxClick() {}

void TFormMain::CheckBox_ID3TitleByFileNameClick() {}

void TFormMain::CheckBox_ID3ArtistByFileNameClick() {}

void TFormMain::Button_ClearID3TagsClick() {}

void TFormMain::Button_SwitchClick() {
    const QString start = QString::fromUtf8(kStartCaption);
    m_ui->Button_LAMEem->setText(
        m_ui->Button_LAMEem->text() == start ? QString::fromUtf8(kShowParametersCaption) : start);
}

} // namespace vellomar
