#include "AppInfo.h"

#include "Utf8Text.h"

#include <QCoreApplication>

namespace vellomar {

void InitApplication() {
    // Only the application name: an explicit display name would make Qt append
    // " - Vellomar 1.0.2" to every window title on X11 and Wayland.
    QCoreApplication::setApplicationName(QStringFromUtf8(kApplicationTitle));
}

} // namespace vellomar
