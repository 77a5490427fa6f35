// Path pickers for the encoder and the two folders, and the help links.
#include "TFormMain.h"
#include "ui_TFormMain.h"

namespace vellomar {

void TFormMain::Button_BrowseLAMEClick() {}

void TFormMain::Button_BrowseMP3DirClick() {}

void TFormMain::Button_BrowseWAVDirClick() {}

void TFormMain::Button_UsageClick() {}

void TFormMain::Label_About2Click() {}

} // namespace vellomar
