#pragma once

// A settings file the program makes has the system's line ends: "\r\n" on
// Windows, "\n" elsewhere. Tests that look for whole lines read it with
// "\n" ends on either; elsewhere nothing is changed, so a stray "\r" there
// still shows.

#include <QByteArray>

namespace vellomar::testing {

inline QByteArray WithNewlineEnds(QByteArray bytes) {
#ifdef _WIN32
    bytes.replace("\r\n", "\n");
#endif
    return bytes;
}

} // namespace vellomar::testing
