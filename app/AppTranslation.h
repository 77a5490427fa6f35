#pragma once

// The window's side of the catalogue: the same texts as the core's, as
// QString, and the translator through which the form (uic's code) and Qt's
// own dialogs find theirs.

#include "Translation.h"
#include "Utf8Text.h"

#include <QString>

namespace vellomar {

inline QString QTr(std::string_view english) {
    return QStringFromUtf8(Tr(english));
}

inline QString QTrC(const char* context, const char* english) {
    return QStringFromUtf8(TrC(context, english));
}

// The language's form for `n`, its "%n" replaced by n.
inline QString QTrN(const char* singular, const char* plural, int n) {
    return QStringFromUtf8(TrN(singular, plural, n));
}

// Makes the application show the language the core uses (UseLanguage or
// UseSystemLanguage first): the form's texts from our catalogue, Qt's own
// buttons and dialogs from Qt's translations where they are installed, and
// numbers in the language's form. Called again after a change of language;
// needs the application object.
void UseLanguageInQt();

} // namespace vellomar
