#pragma once

// The language the user reads: one catalogue (vellomar.mo) per language,
// which the window and the terminal run both read, chosen once at start
// from the environment. Without a catalogue every text is the English one
// it is looked up by, byte for byte.
//
// An English text is a catalogue key where it is written: Tr("..."),
// TrN("...", "...", n), TrC("context", "..."), or Translatable("...") for a
// constant that is translated with Tr() where it is shown. Placeholders are
// %1 to %9 (Format), %n the count of a plural text.

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vellomar {

// Marks a constant's English text for the catalogue; translate it where shown.
constexpr const char* Translatable(const char* english) {
    return english;
}

std::string Tr(std::string_view english);
// context: tells two uses of one English text apart (and the window's form).
std::string TrC(std::string_view context, std::string_view english);
// The language's form of the text for `n`, its "%n" replaced by n.
std::string TrN(std::string_view singular, std::string_view plural, long n);

// The catalogue's text for `english` in `context`, or nullptr when it has
// none (always for English); lives as long as the program.
const std::string* TranslationOf(std::string_view context, std::string_view english);

// `pattern` with %1 ... %9 replaced by the texts given, in one pass (a
// replacement is never scanned again).
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> texts);

// The variables gettext reads, as given.
struct LanguageEnvironment {
    std::string Language;   // LANGUAGE: a list such as "de:fr"
    std::string LcAll;      // LC_ALL
    std::string LcMessages; // LC_MESSAGES
    std::string Lang;       // LANG
};
// This process's (on Windows, where none is set, the user's interface language as LANG).
LanguageEnvironment LanguageEnvironmentNow();

// The catalogue names to look for, best first ("de_DE", "de"), as gettext
// takes them: the messages locale is the first of LC_ALL, LC_MESSAGES, LANG
// that is set; when it is unset, C or POSIX every text is English and
// LANGUAGE is not read; otherwise LANGUAGE's list, then the locale. English
// in the list ends it: the texts are English from there on.
std::vector<std::string> WantedLanguages(const LanguageEnvironment& environment);

// Where catalogues are looked for beside a program in `executableFolder`:
// `../share/locale` (an installed program, also under /usr/local) and
// `locale` (a build folder, a Windows program folder), each holding
// `<language>/LC_MESSAGES/vellomar.mo`.
std::vector<std::filesystem::path> CatalogueFolders(const std::filesystem::path& executableFolder);

// Makes the first wanted language found in `folders` the one every text is
// shown in, or English when none is found; returns its name, empty for
// English. Called before any other thread runs (the catalogue is read
// without a lock).
std::string UseLanguage(const std::vector<std::string>& wanted,
                        const std::vector<std::filesystem::path>& folders);
// The environment's language, from beside this program.
std::string UseSystemLanguage();
void UseEnglish();

// The language in use, empty for English.
std::string LanguageInUse();

} // namespace vellomar
