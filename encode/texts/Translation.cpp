/*
 * Looks texts up in one active catalogue and falls back to the English text it was given.
 * UseSystemLanguage ties the choice together: the environment gives the language names,
 * WantedLanguages orders them, and UseLanguage loads the first catalogue found in the folders
 * beside the executable. That catalogue is published through an atomic pointer, which the lookups
 * read without taking the lock; the lock covers the list of loaded catalogues and the name in use.
 * Until a language is chosen the pointer is null and texts come back in English.
 */
#include "Translation.h"

#include "MessageCatalogue.h"
#include "ProgramPath.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace vellomar {
namespace {

constexpr const char* kDomain = "vellomar.mo";

// Catalogues once used stay alive, so a text looked up on another thread
// never points into a freed one (a test may switch languages).
std::mutex g_loadedLock;
// A deque, because push_back leaves the elements already there in place; a growing vector would
// move them and leave g_active dangling.
std::deque<MessageCatalogue> g_loaded;
// Null means English. The release store in UseLanguage pairs with the acquire loads in the
// lookups, so a thread that sees the pointer also sees the catalogue fully built.
std::atomic<const MessageCatalogue*> g_active{nullptr};
std::string g_languageInUse;

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The character after "en" is checked too, so a longer language code that merely begins with "en"
// is not taken for English.
bool IsEnglishOrC(std::string_view name) {
    return name == "C" || name == "POSIX" || name.substr(0, 2) == "C." || name == "en" ||
           name.substr(0, 3) == "en_" || name.substr(0, 3) == "en." || name.substr(0, 3) == "en@";
}

// "de_DE.UTF-8@euro" as gettext looks it up: "de_DE@euro", "de_DE", "de@euro", "de".
void AddVariants(std::string_view name, std::vector<std::string>& names) {
    const std::size_t at = name.find('@');
    const std::string modifier(at == std::string_view::npos ? "" : name.substr(at));
    std::string_view base = name.substr(0, at);
    base = base.substr(0, base.find('.'));
    const std::string_view language = base.substr(0, base.find('_'));
    // Duplicates are dropped, so "pt_BR.UTF-8", which has no modifier, adds just "pt_BR" and "pt".
    // Names with a slash, "." and ".." are left out because UseLanguage makes each name a folder
    // in a path.
    for (const std::string& variant : {std::string(base) + modifier, std::string(base),
                                       std::string(language) + modifier, std::string(language)})
        if (!variant.empty() && variant.find('/') == std::string::npos && variant != "." && variant != ".." &&
            std::find(names.begin(), names.end(), variant) == names.end())
            names.push_back(variant);
}

std::string ReplacedCount(std::string text, long n) {
    const std::string count = std::to_string(n);
    // The search goes on behind the number just put in: "%n of %n" with 12 becomes "12 of %n", is
    // searched again from position 2 and ends as "12 of 12".
    for (std::size_t at = text.find("%n"); at != std::string::npos; at = text.find("%n", at + count.size()))
        text.replace(at, 2, count);
    return text;
}

} // namespace

std::string Tr(std::string_view english) {
    return TrC({}, english);
}

const std::string* TranslationOf(std::string_view context, std::string_view english) {
    const MessageCatalogue* catalogue = g_active.load(std::memory_order_acquire);
    return catalogue ? catalogue->Find(context, english) : nullptr;
}

std::string TrC(std::string_view context, std::string_view english) {
    const std::string* translated = TranslationOf(context, english);
    return translated ? *translated : std::string(english);
}

// The catalogue's form is picked by the size of n without its sign, while the text shows n itself:
// -3 takes the form for 3 and reads "-3". In English only exactly 1 is singular.
std::string TrN(std::string_view singular, std::string_view plural, long n) {
    if (const MessageCatalogue* catalogue = g_active.load(std::memory_order_acquire))
        if (const std::string* translated =
                catalogue->FindPlural({}, singular, static_cast<unsigned long>(n < 0 ? -n : n)))
            return ReplacedCount(*translated, n);
    return ReplacedCount(std::string(n == 1 ? singular : plural), n);
}

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> texts) {
    std::string result;
    result.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        // A placeholder without a matching text stays as it stands: with two texts "%3" is copied
        // unchanged. Only one digit is read, so "%12" is the first text followed by "2".
        if (pattern[i] == '%' && next >= '1' && next <= '9' &&
            static_cast<std::size_t>(next - '1') < texts.size()) {
            result += *(texts.begin() + (next - '1'));
            ++i;
        } else {
            result += pattern[i];
        }
    }
    return result;
}

LanguageEnvironment LanguageEnvironmentNow() {
    LanguageEnvironment environment{Variable("LANGUAGE"), Variable("LC_ALL"), Variable("LC_MESSAGES"),
                                    Variable("LANG")};
#ifdef _WIN32
    // Windows tells the language through its own settings, not the
    // environment: the language of its menus and boxes, not the one its
    // number and date formats follow (an English Windows may count in German).
    if (environment.LcAll.empty() && environment.LcMessages.empty() && environment.Lang.empty()) {
        wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
        // The Windows name "de-DE" becomes "de_DE", the form WantedLanguages expects. When the
        // call fails Lang stays empty, which means English.
        if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) > 0)
            for (const wchar_t* c = name; *c && *c < 0x80; ++c)
                environment.Lang += *c == L'-' ? '_' : static_cast<char>(*c);
    }
#endif
    return environment;
}

std::vector<std::string> WantedLanguages(const LanguageEnvironment& environment) {
    const std::string& locale = !environment.LcAll.empty()        ? environment.LcAll
                                : !environment.LcMessages.empty() ? environment.LcMessages
                                                                  : environment.Lang;
    std::vector<std::string> names;
    // An English locale such as "en_US" does not return here, so LANGUAGE still counts: "de" there
    // with LANG "en_US" gives German.
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.substr(0, 2) == "C.")
        return names;
    std::vector<std::string> listed;
    for (std::string_view rest = environment.Language; !rest.empty();) {
        const std::size_t end = rest.find(':');
        // An empty entry, as between the colons of "de::fr", is skipped.
        if (end != 0)
            listed.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    listed.push_back(locale);
    for (const std::string& name : listed) {
        // With LANGUAGE "fr:en:de" and LANG "de_DE" the result is just "fr": "en" stops the loop
        // before "de" and the locale are reached.
        if (IsEnglishOrC(name))
            break;
        AddVariants(name, names);
    }
    return names;
}

std::vector<fs::path> CatalogueFolders(const fs::path& executableFolder) {
    return {executableFolder.parent_path() / "share" / "locale", executableFolder / "locale"};
}

std::string UseLanguage(const std::vector<std::string>& wanted, const std::vector<fs::path>& folders) {
    // Languages are the outer loop, so a better language in the second folder wins over a lesser
    // one in the first.
    for (const std::string& language : wanted)
        for (const fs::path& folder : folders)
            if (std::optional<MessageCatalogue> catalogue =
                    MessageCatalogue::Load(folder / fs::u8path(language) / "LC_MESSAGES" / kDomain)) {
                const std::lock_guard lock(g_loadedLock);
                g_loaded.push_back(std::move(*catalogue));
                g_active.store(&g_loaded.back(), std::memory_order_release);
                g_languageInUse = language;
                return language;
            }
    // UseEnglish takes the lock itself, and a std::mutex must not be locked twice by one thread,
    // so this call stays outside the locked block above.
    UseEnglish();
    return {};
}

std::string UseSystemLanguage() {
    const fs::path executable = ExecutablePath();
    return UseLanguage(WantedLanguages(LanguageEnvironmentNow()), CatalogueFolders(executable.parent_path()));
}

void UseEnglish() {
    const std::lock_guard lock(g_loadedLock);
    g_active.store(nullptr, std::memory_order_release);
    g_languageInUse.clear();
}

std::string LanguageInUse() {
    const std::lock_guard lock(g_loadedLock);
    return g_languageInUse;
}

} // namespace vellomar
