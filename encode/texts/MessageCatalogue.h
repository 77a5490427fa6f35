#pragma once

// One language's catalogue: a GNU .mo file (as msgfmt writes it from a .po
// file) read whole into memory, with its plural rule. Standard library only,
// so the terminal run and the Windows build read the same files the window
// does.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellomar {

// The "plural=" expression of a catalogue's Plural-Forms header, a C
// expression in n: which of the translated forms a count takes.
class PluralRule {
public:
    // English's rule (n != 1) when the text cannot be read.
    static PluralRule FromHeader(std::string_view header);
    // The form for `n`, or 0 where the rule names no form of `forms`.
    int FormFor(unsigned long n, int forms) const;

    struct Node;

private:
    std::shared_ptr<const Node> m_root;
};

class MessageCatalogue {
public:
    // Empty when the file is missing or not a catalogue.
    static std::optional<MessageCatalogue> Load(const std::filesystem::path& file);
    static std::optional<MessageCatalogue> FromBytes(std::string_view bytes);

    // The translation of `english`, or nullptr when the catalogue has none.
    // context: the msgctxt, empty for none.
    const std::string* Find(std::string_view context, std::string_view english) const;
    // The translated form for `n`, or nullptr when the catalogue has none.
    const std::string* FindPlural(std::string_view context, std::string_view singular, unsigned long n) const;

private:
    // Key: context, U+0004, msgid (a plural entry's singular); value: the
    // translated forms (one for a plain entry).
    std::map<std::string, std::vector<std::string>, std::less<>> m_entries;
    PluralRule m_plural;
};

} // namespace vellomar
