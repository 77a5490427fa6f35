/*
 * Reads a GNU .mo file of either byte order into a map from msgid to translated forms and answers
 * lookups from it. Load hands the bytes to FromBytes, which checks the header and tables and
 * stores the entries; the one with the empty msgid supplies the plural rule instead. PluralParser
 * turns that rule into a tree of Nodes, which FormFor evaluates so that FindPlural can pick a
 * form. One bad offset rejects the whole catalogue, while an unreadable rule falls back to
 * English's.
 */
#include "MessageCatalogue.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace vellomar {

// A node of a parsed plural expression.
struct PluralRule::Node {
    enum class Op {
        Number,
        N,
        Not,
        Multiply,
        Divide,
        Modulo,
        Add,
        Subtract,
        Less,
        Greater,
        LessEqual,
        GreaterEqual,
        Equal,
        NotEqual,
        And,
        Or,
        Choose
    };
    Op op = Op::Number;
    unsigned long value = 0;
    std::shared_ptr<const Node> a, b, c;

    // Works in unsigned long, comparisons giving 1 or 0. For n = 22, n%10>=2 && n%10<=4 finds 22 %
    // 10 = 2 on both sides and gives 1.
    unsigned long Evaluate(unsigned long n) const {
        // Leaves and the operators that may skip an operand return here; below, both a and b are
        // dereferenced.
        switch (op) {
        case Op::Number:
            return value;
        case Op::N:
            return n;
        case Op::Not:
            return !a->Evaluate(n);
        case Op::Choose:
            return a->Evaluate(n) ? b->Evaluate(n) : c->Evaluate(n);
        case Op::And:
            return a->Evaluate(n) && b->Evaluate(n);
        case Op::Or:
            return a->Evaluate(n) || b->Evaluate(n);
        default:
            break;
        }
        const unsigned long x = a->Evaluate(n), y = b->Evaluate(n);
        switch (op) {
        case Op::Multiply:
            return x * y;
        case Op::Divide:
            // A zero divisor gives 0, here and for the remainder, since dividing by it is
            // undefined in C++.
            return y == 0 ? 0 : x / y;
        case Op::Modulo:
            return y == 0 ? 0 : x % y;
        case Op::Add:
            return x + y;
        case Op::Subtract:
            // Unsigned, so it wraps: n-2 at n = 1 is the largest unsigned long, and n-2<3 is then
            // false.
            return x - y;
        case Op::Less:
            return x < y;
        case Op::Greater:
            return x > y;
        case Op::LessEqual:
            return x <= y;
        case Op::GreaterEqual:
            return x >= y;
        case Op::Equal:
            return x == y;
        case Op::NotEqual:
            return x != y;
        default:
            return 0;
        }
    }
};

namespace {

using Node = PluralRule::Node;
using Op = Node::Op;
using NodePtr = std::shared_ptr<const Node>;

// A recursive descent over the C operators gettext's plural expressions use,
// with C's precedence. Any error leaves the whole expression unread.
class PluralParser {
public:
    explicit PluralParser(std::string_view text) : m_text(text) {}

    // Text left over after a complete expression is an error too: "n != 1 x" gives null, not the
    // tree of its first part.
    NodePtr Whole() {
        NodePtr node = Conditional();
        Blanks();
        return m_failed || m_at != m_text.size() ? nullptr : node;
    }

private:
    void Blanks() {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n'))
            ++m_at;
    }
    // Moves past the token only on a match, so callers can try one operator after another. The
    // blanks before it are skipped either way.
    bool Take(std::string_view token) {
        Blanks();
        if (m_text.substr(m_at, token.size()) != token)
            return false;
        m_at += token.size();
        return true;
    }
    static NodePtr Make(Op op, NodePtr a, NodePtr b = nullptr, NodePtr c = nullptr) {
        auto node = std::make_shared<Node>();
        node->op = op;
        node->a = std::move(a);
        node->b = std::move(b);
        node->c = std::move(c);
        return node;
    }
    // The zero node spares callers from handling null while they unwind; m_failed is what makes
    // Whole drop the tree.
    NodePtr Fail() {
        m_failed = true;
        auto zero = std::make_shared<Node>();
        return zero;
    }

    // Calls itself for both branches, so ?: groups to the right: n==1 ? 0 : n==2 ? 1 : 2 gives 0,
    // 1 and 2 for n = 1, 2 and 3.
    NodePtr Conditional() {
        NodePtr test = Or();
        if (!Take("?"))
            return test;
        NodePtr yes = Conditional();
        if (!Take(":"))
            return Fail();
        return Make(Op::Choose, test, yes, Conditional());
    }
    NodePtr Or() {
        NodePtr left = And();
        while (!m_failed && Take("||"))
            left = Make(Op::Or, left, And());
        return left;
    }
    NodePtr And() {
        NodePtr left = Equality();
        while (!m_failed && Take("&&"))
            left = Make(Op::And, left, Equality());
        return left;
    }
    NodePtr Equality() {
        NodePtr left = Relation();
        for (;;) {
            if (Take("=="))
                left = Make(Op::Equal, left, Relation());
            else if (Take("!="))
                left = Make(Op::NotEqual, left, Relation());
            else
                return left;
        }
    }
    NodePtr Relation() {
        NodePtr left = Sum();
        for (;;) {
            // The two-character tokens come first: Take("<") would match the start of "<=" and
            // leave a "=" that no operand begins with.
            if (Take("<="))
                left = Make(Op::LessEqual, left, Sum());
            else if (Take(">="))
                left = Make(Op::GreaterEqual, left, Sum());
            else if (Take("<"))
                left = Make(Op::Less, left, Sum());
            else if (Take(">"))
                left = Make(Op::Greater, left, Sum());
            else
                return left;
        }
    }
    // Each pass makes the tree so far the left operand, so operators group to the left: n-1-1 at n
    // = 5 is 3, not 5.
    NodePtr Sum() {
        NodePtr left = Product();
        for (;;) {
            if (Take("+"))
                left = Make(Op::Add, left, Product());
            else if (Take("-"))
                left = Make(Op::Subtract, left, Product());
            else
                return left;
        }
    }
    NodePtr Product() {
        NodePtr left = Unary();
        for (;;) {
            if (Take("*"))
                left = Make(Op::Multiply, left, Unary());
            else if (Take("/"))
                left = Make(Op::Divide, left, Unary());
            else if (Take("%"))
                left = Make(Op::Modulo, left, Unary());
            else
                return left;
        }
    }
    NodePtr Unary() {
        // "!" but not the start of "!=" (which cannot begin an operand anyway).
        if (Take("!"))
            return Make(Op::Not, Unary());
        return Primary();
    }
    NodePtr Primary() {
        if (m_failed)
            return Fail();
        if (Take("(")) {
            NodePtr inner = Conditional();
            return Take(")") ? inner : Fail();
        }
        if (Take("n")) {
            auto node = std::make_shared<Node>();
            node->op = Op::N;
            return node;
        }
        Blanks();
        if (m_at >= m_text.size() || m_text[m_at] < '0' || m_text[m_at] > '9')
            return Fail();
        auto node = std::make_shared<Node>();
        while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9')
            node->value = node->value * 10 + static_cast<unsigned long>(m_text[m_at++] - '0');
        return node;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    bool m_failed = false;
};

// Assembles the word by shifts, so the machine's own byte order does not matter. The caller makes
// sure that four bytes from at lie within bytes.
std::uint32_t Word(std::string_view bytes, std::size_t at, bool swapped) {
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i]));
        word |= swapped ? byte << (8 * (3 - i)) : byte << (8 * i);
    }
    return word;
}

constexpr char kContextEnd = '\x04';

std::string Key(std::string_view context, std::string_view english) {
    if (context.empty())
        return std::string(english);
    std::string key(context);
    key += kContextEnd;
    key += english;
    return key;
}

} // namespace

PluralRule PluralRule::FromHeader(std::string_view header) {
    PluralRule rule;
    const std::size_t forms = header.find("Plural-Forms:");
    // The search does not stop at nplurals=, whose s breaks the match, so "nplurals=2; plural=n !=
    // 1;" yields the text "n != 1".
    const std::size_t plural = forms == std::string_view::npos ? forms : header.find("plural=", forms);
    if (plural != std::string_view::npos) {
        std::string_view expression = header.substr(plural + 7);
        expression = expression.substr(0, expression.find_first_of(";\n"));
        rule.m_root = PluralParser(expression).Whole();
    }
    return rule;
}

// Without a parsed rule, 1 takes form 0 and other counts form 1. A result past the last form
// becomes 0, so with forms = 1 a count of 5 still gets form 0.
int PluralRule::FormFor(unsigned long n, int forms) const {
    const unsigned long form = m_root ? m_root->Evaluate(n) : (n != 1 ? 1 : 0);
    return form < static_cast<unsigned long>(forms) ? static_cast<int>(form) : 0;
}

std::optional<MessageCatalogue> MessageCatalogue::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return in.bad() ? std::nullopt : FromBytes(bytes);
}

std::optional<MessageCatalogue> MessageCatalogue::FromBytes(std::string_view bytes) {
    if (bytes.size() < 28)
        return std::nullopt;
    const std::uint32_t magic = Word(bytes, 0, false);
    if (magic != 0x950412deU && magic != 0xde120495U)
        return std::nullopt;
    // The magic number was read as little-endian; if it came out reversed, the file is big-endian
    // and its other words need swapping.
    const bool swapped = magic != 0x950412deU;
    if (Word(bytes, 4, swapped) >> 16 > 1) // a major revision this reader does not know
        return std::nullopt;
    // Held in 64 bits so that the sums below cannot wrap: the largest 32-bit count times 8 still
    // fits.
    const std::uint64_t count = Word(bytes, 8, swapped);
    const std::uint64_t originals = Word(bytes, 12, swapped), translations = Word(bytes, 16, swapped);
    if (originals + count * 8 > bytes.size() || translations + count * 8 > bytes.size())
        return std::nullopt;
    // A table record is two words, length then offset; the table check above keeps both within
    // bytes.
    const auto text = [&](std::uint64_t table, std::uint64_t index) -> std::optional<std::string_view> {
        const std::uint64_t length = Word(bytes, table + index * 8, swapped);
        const std::uint64_t offset = Word(bytes, table + index * 8 + 4, swapped);
        if (offset + length > bytes.size())
            return std::nullopt;
        return bytes.substr(offset, length);
    };

    MessageCatalogue catalogue;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::optional<std::string_view> original = text(originals, i),
                                              translated = text(translations, i);
        if (!original || !translated)
            return std::nullopt;
        // The header is not stored as an entry. It may stand anywhere in the table, since the rule
        // is used only at lookup.
        if (original->empty()) {
            catalogue.m_plural = PluralRule::FromHeader(*translated);
            continue;
        }
        // A plural entry's msgid is its singular, NUL, its plural; its forms are NUL-separated.
        std::vector<std::string> forms;
        // An untranslated entry still yields one empty form, so forms is never empty; "Datei",
        // NUL, "Dateien" yields two.
        for (std::string_view rest = *translated;;) {
            const std::size_t end = rest.find('\0');
            forms.emplace_back(rest.substr(0, end));
            if (end == std::string_view::npos)
                break;
            rest.remove_prefix(end + 1);
        }
        // Cut at the first NUL, the key keeps any context before the msgid, matching what Key
        // builds. Of two entries with the same key the first stays.
        catalogue.m_entries.emplace(std::string(original->substr(0, original->find('\0'))), std::move(forms));
    }
    return catalogue;
}

// An empty first form counts as untranslated. The pointer leads into m_entries and must not
// outlive it.
const std::string* MessageCatalogue::Find(std::string_view context, std::string_view english) const {
    const auto entry = m_entries.find(Key(context, english));
    return entry == m_entries.end() || entry->second.empty() || entry->second.front().empty()
               ? nullptr
               : &entry->second.front();
}

const std::string* MessageCatalogue::FindPlural(std::string_view context, std::string_view singular,
                                                unsigned long n) const {
    const auto entry = m_entries.find(Key(context, singular));
    if (entry == m_entries.end() || entry->second.empty())
        return nullptr;
    const std::string& form =
        entry->second[static_cast<std::size_t>(m_plural.FormFor(n, static_cast<int>(entry->second.size())))];
    return form.empty() ? nullptr : &form;
}

} // namespace vellomar
