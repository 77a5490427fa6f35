// Queue editing: adding, removing and moving WAV entries.
#include "TFormMain.h"
#include "ui_TFormMain.h"

namespace vellomar {

void TFormMain::Button_AddWAVClick() {}

void TFormMain::Button_RemoveWAVClick() {}

void TFormMain::SpinButtonUpClick() {}

void TFormMain::SpinButtonDownClick() {}

} // namespace vellomar
