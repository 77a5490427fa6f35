#pragma once

// The core speaks UTF-8 in std::string; the window speaks QString. Every
// crossing between the two goes through these.

#include <QString>
#include <string>
#include <string_view>

namespace vellomar {

inline QString QStringFromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

inline std::string Utf8FromQString(const QString& text) {
    return text.toStdString();
}

} // namespace vellomar
