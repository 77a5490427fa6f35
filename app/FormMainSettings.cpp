// Loading, saving and restoring the settings file's values in the controls.
#include "TFormMain.h"
#include "ui_TFormMain.h"

namespace vellomar {

void TFormMain::FormActivate() {}

void TFormMain::Button_SaveSettingsClick() {}

void TFormMain::Button_RestoreDefaultsClick() {}

} // namespace vellomar
