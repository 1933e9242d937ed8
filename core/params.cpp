/*
 * Holds every setting as a named text entry in one vector guarded by g_mutex, and each public
 * function takes the lock once and works on copies of the strings. Getters pick the last entry
 * whose name matches regardless of case, SET_PARAM picks the first, and PARAM_ADD and
 * PARAM_LOAD_VALUE need an exact match. Writes advance g_changes, which callers compare between
 * reads to tell whether a cached value is stale. Numbers and switches are parsed from the text on
 * every get.
 */
#include "core/params.h"

#include "core/text.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <mutex>

SECTION_ARRAY SECTION_LIST;

namespace {

std::mutex g_mutex;
// Entries are only appended, overwritten in place or cleared all at once, so an index stays valid
// until PARAM_CLEAR.
std::vector<PARAM_T> g_list;
// Counted under the lock, after the change it counts.
std::atomic<std::uint64_t> g_changes{0};

// The release here pairs with the acquire in PARAM_CHANGES.
void changed() { g_changes.fetch_add(1, std::memory_order_release); }

std::string cut(std::string_view s) { return text::cutUtf8(s, PARAM_TEXT_MAX); }

// Lookups take the last entry whose name matches without regard to case.
int findLastNoCase(std::string_view name)
{
    for (int i = static_cast<int>(g_list.size()) - 1; i >= 0; --i)
        if (text::equalsNoCase(g_list[static_cast<std::size_t>(i)].NAME, name))
            return i;
    return -1;
}

// Setting stops at the first one.
PARAM_T* findFirstNoCase(std::string_view name)
{
    for (auto& p : g_list)
        if (text::equalsNoCase(p.NAME, name))
            return &p;
    return nullptr;
}

PARAM_T* findFirstExact(std::string_view name)
{
    for (auto& p : g_list)
        if (p.NAME == name)
            return &p;
    return nullptr;
}

std::optional<std::string> valueOf(std::string_view name)
{
    std::lock_guard lock(g_mutex);
    int i = findLastNoCase(name);
    if (i < 0)
        return std::nullopt;
    return g_list[static_cast<std::size_t>(i)].VALUE;
}

void storeValue(PARAM_T& p, std::string_view value)
{
    std::string v = cut(value);
    // Writing the same text neither marks MODIFIED nor counts a change, so repeated SET_PARAM
    // calls leave cached readers alone.
    if (p.VALUE == v)
        return;
    p.VALUE = std::move(v);
    p.MODIFIED = true;
    changed();
}

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // 99 is not below any base used (16 at most), so every other character fails the digit test in
    // parseInteger, trailing blanks included.
    return 99;
}

}  // namespace

namespace param_text {

namespace {

// The largest magnitudes a number may have: a decimal one by its sign, one
// with a radix prefix whatever its sign.
struct IntLimits {
    std::uint64_t positive, negative, radix;
};

std::optional<std::int32_t> parseInteger(std::string_view s, const IntLimits& limits)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    unsigned base = 10;
    std::string_view rest = s.substr(i);
    // The sign comes before any prefix, so "-$10" is hex 16 negated; "0x", "$", "x" and "X" mean
    // hex, "%" binary and "&" octal.
    if (rest.starts_with("0x") || rest.starts_with("0X")) {
        base = 16;
        rest.remove_prefix(2);
    } else if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
        base = 16;
        rest.remove_prefix(1);
    } else if (!rest.empty() && rest[0] == '%') {
        base = 2;
        rest.remove_prefix(1);
    } else if (!rest.empty() && rest[0] == '&') {
        base = 8;
        rest.remove_prefix(1);
    }
    // A bare sign, a bare prefix or empty text has no digits and fails.
    if (rest.empty())
        return std::nullopt;

    const std::uint64_t limit = base == 10 ? (negative ? limits.negative : limits.positive) : limits.radix;
    std::uint64_t magnitude = 0;
    for (char c : rest) {
        unsigned d = static_cast<unsigned>(digitValue(c));
        if (d >= base)
            return std::nullopt;
        // This rejects magnitude * base + d > limit without overflowing. With toInt32's positive
        // limit 2147483647, "2147483648" reaches 214748364 before its last digit 8, and
        // (2147483647 - 8) / 10 = 214748363 rejects it, while the negative limit 2147483648 lets
        // "-2147483648" through.
        if (magnitude > (limit - d) / base)
            return std::nullopt;
        magnitude = magnitude * base + d;
    }
    // The negation is two's complement in 64 bits, and only the low 32 bits are kept, so
    // toInt("$FFFFFFFF") is -1 and toInt("4294967296") is 0.
    std::uint64_t value = negative ? (~magnitude + 1) : magnitude;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFFu));
}

}  // namespace

std::optional<std::int32_t> toInt(std::string_view s)
{
    // A decimal number must fit the signed 64-bit range, one with a radix
    // prefix the unsigned 64-bit range; the low 32 bits are the value.
    constexpr std::uint64_t top = std::uint64_t{1} << 63;
    return parseInteger(s, {top - 1, top, ~std::uint64_t{0}});
}

std::optional<std::int32_t> toInt32(std::string_view s)
{
    constexpr std::uint64_t top = std::uint64_t{1} << 31;
    return parseInteger(s, {top - 1, top, 0xFFFFFFFFu});
}

std::optional<double> toFloat(std::string_view s)
{
    // [+-] (digits [. digits*] | . digits) [(e|E) [+-] digits], nothing else.
    std::size_t i = 0;
    // Unlike parseInteger, no leading blank is skipped here.
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    auto isDigit = [&](std::size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
    std::size_t intDigits = 0, fracDigits = 0;
    while (isDigit(i)) {
        ++i;
        ++intDigits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (isDigit(i)) {
            ++i;
            ++fracDigits;
        }
    }
    // "5." and ".5" pass this check; ".", "+" and empty text fail it.
    if (intDigits + fracDigits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (!isDigit(i))
            return std::nullopt;
        while (isDigit(i))
            ++i;
    }
    if (i != s.size())
        return std::nullopt;

    // The sign stays outside the text handed to from_chars, which does not accept a leading '+';
    // the sign is applied at the return.
    std::string body(s.substr(start));
    if (body.front() == '.')
        body.insert(body.begin(), '0');
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
    // Out-of-range text such as "1e400" fails instead of giving infinity.
    if (ec != std::errc() || ptr != body.data() + body.size() || !std::isfinite(v))
        return std::nullopt;
    return negative ? -v : v;
}

}  // namespace param_text

// Re-adding an exact name overwrites the first entry with that name in place and keeps its index.
// VTYPE is never set here, and every added entry starts out MODIFIED.
void PARAM_ADD(std::string_view NAME, std::string_view VALUE, std::string_view SECTION,
               std::string_view POS_VAL, std::string_view UNITS)
{
    std::lock_guard lock(g_mutex);
    std::string name = cut(NAME);
    PARAM_T* p = findFirstExact(name);
    if (!p) {
        g_list.emplace_back();
        p = &g_list.back();
    }
    p->NAME = std::move(name);
    p->VALUE = cut(VALUE);
    p->SECTION = cut(SECTION);
    p->POS_VAL = cut(POS_VAL);
    p->UNITS = cut(UNITS);
    p->MODIFIED = true;
    changed();
}

std::int32_t GET_PARAM_INDEX(std::string_view NAME)
{
    std::lock_guard lock(g_mutex);
    return findLastNoCase(NAME);
}

std::string GET_PARAM(std::string_view NAME) { return valueOf(NAME).value_or(std::string()); }

// A missing entry, empty text and unparsable text all give 0, the same result as a stored 0.
std::int32_t GET_IPARAM(std::string_view NAME) { return param_text::toInt(GET_PARAM(NAME)).value_or(0); }

double GET_FPARAM(std::string_view NAME) { return param_text::toFloat(GET_PARAM(NAME)).value_or(0.0); }

bool GET_BPARAM(std::string_view NAME)
{
    // The copies are taken under the lock, and the comparisons run after it is released.
    std::string value, posVal;
    {
        std::lock_guard lock(g_mutex);
        int i = findLastNoCase(NAME);
        if (i < 0)
            return false;
        value = g_list[static_cast<std::size_t>(i)].VALUE;
        posVal = g_list[static_cast<std::size_t>(i)].POS_VAL;
    }
    // A value equal to the first allowed value, case included ("Yes" in "Yes;No"), is true;
    // otherwise YES, ON, 1 or TRUE in any case count as true.
    if (value == SPLIT_VALUES(posVal, ";").front())
        return true;
    const std::string up = text::asciiUpper(value);
    return up == "YES" || up == "ON" || up == "1" || up == "TRUE";
}

std::string GET_LPARAM(std::string_view NAME, std::int32_t INDEX)
{
    if (INDEX < 0)
        return {};
    // For "11000;1000;100", INDEX 1 gives "1000" and INDEX 3 gives empty text.
    VALUE_LIST parts = SPLIT_VALUES(GET_PARAM(NAME), ";");
    if (static_cast<std::size_t>(INDEX) < parts.size())
        return parts[static_cast<std::size_t>(INDEX)];
    return {};
}

std::int32_t GET_ILPARAM(std::string_view NAME, std::int32_t INDEX)
{
    return param_text::toInt(GET_LPARAM(NAME, INDEX)).value_or(0);
}

void SET_PARAM(std::string_view NAME, std::string_view VALUE)
{
    std::lock_guard lock(g_mutex);
    // An unknown name is ignored, and no entry is created.
    if (PARAM_T* p = findFirstNoCase(NAME))
        storeValue(*p, VALUE);
}

void SET_PARAM(std::string_view NAME, bool VALUE)
{
    std::lock_guard lock(g_mutex);
    PARAM_T* p = findFirstNoCase(NAME);
    if (!p)
        return;
    VALUE_LIST allowed = SPLIT_VALUES(p->POS_VAL, ";");
    // True stores the first allowed value and false the second, so with "Yes;No" they are "Yes"
    // and "No".
    const std::size_t which = VALUE ? 0 : 1;
    // Without an allowed value for the answer there is nothing to store.
    if (which >= allowed.size())
        return;
    storeValue(*p, allowed[which]);
}

bool MOD_PARAM(std::string_view NAME)
{
    std::lock_guard lock(g_mutex);
    int i = findLastNoCase(NAME);
    return i >= 0 && g_list[static_cast<std::size_t>(i)].MODIFIED;
}

VALUE_LIST SPLIT_VALUES(std::string_view STR, std::string_view SEP)
{
    VALUE_LIST out;
    if (SEP.empty()) {
        out.push_back(cut(STR));
        return out;
    }
    const char sep = SEP.front();
    std::size_t pos;
    // Only the first character of SEP splits: "a;;b" gives "a", "" and "b", and an empty STR gives
    // one empty piece.
    while ((pos = STR.find(sep)) != std::string_view::npos) {
        out.push_back(cut(STR.substr(0, pos)));
        STR.remove_prefix(pos + 1);
    }
    out.push_back(cut(STR));
    return out;
}

void GET_SECTIONS(SECTION_ARRAY& SECT_LIST, bool HIDDEN)
{
    for (auto& s : SECT_LIST)
        s.clear();
    std::vector<std::string> sections;
    {
        std::lock_guard lock(g_mutex);
        for (const auto& p : g_list)
            sections.push_back(p.SECTION);
    }
    std::size_t next = 0;
    for (const auto& section : sections) {
        // The loop stops once all MAX_SECTIONS + 1 slots are filled, and later sections are
        // dropped.
        if (next >= SECT_LIST.size())
            break;
        bool known = false;
        // Each section is compared against every slot, cleared ones too, so an empty section name
        // is never listed.
        for (const auto& slot : SECT_LIST)
            known = known || slot == section;
        if (known)
            continue;
        if (!HIDDEN && section.starts_with('-'))
            continue;
        SECT_LIST[next++] = section;
    }
}

std::int32_t PARAM_LEN()
{
    std::lock_guard lock(g_mutex);
    return static_cast<std::int32_t>(g_list.size());
}

std::optional<PARAM_T> PARAM_AT(std::int32_t index)
{
    std::lock_guard lock(g_mutex);
    if (index < 0 || static_cast<std::size_t>(index) >= g_list.size())
        return std::nullopt;
    return g_list[static_cast<std::size_t>(index)];
}

void PARAM_COMMIT(std::int32_t index, std::string_view VALUE, bool MARK_MODIFIED)
{
    std::lock_guard lock(g_mutex);
    if (index < 0 || static_cast<std::size_t>(index) >= g_list.size())
        return;
    PARAM_T& p = g_list[static_cast<std::size_t>(index)];
    p.VALUE = cut(VALUE);
    if (MARK_MODIFIED)
        p.MODIFIED = true;
    // This counts a change even when the text is unchanged, unlike SET_PARAM.
    changed();
}

bool PARAM_LOAD_VALUE(std::string_view NAME, std::string_view VALUE)
{
    std::lock_guard lock(g_mutex);
    PARAM_T* p = findFirstExact(NAME);
    if (!p)
        return false;
    p->VALUE = cut(VALUE);
    p->MODIFIED = true;
    changed();
    return true;
}

void PARAM_CLEAR()
{
    std::lock_guard lock(g_mutex);
    g_list.clear();
    // The clear is counted so that cached readers look again and find nothing.
    changed();
}

std::uint64_t PARAM_CHANGES() { return g_changes.load(std::memory_order_acquire); }
