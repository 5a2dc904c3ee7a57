#include "engine/core/plain_json.hpp"

#include "engine/core/json_nesting.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <forward_list>
#include <iterator>
#include <limits>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace Engine {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Eight bytes of text as one word, the first byte lowest, so that the lowest marked byte of a
// mask made from it is the first in the text.
std::uint64_t LoadWord(const char* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        std::uint64_t swapped = 0;
        for (int i = 0; i < 8; ++i) {
            swapped = (swapped << 8) | ((word >> (8 * i)) & 0xFF);
        }
        word = swapped;
    }
    return word;
}

constexpr std::uint64_t everyByte = 0x0101010101010101u;
constexpr std::uint64_t highBits = 0x8080808080808080u;

// The high bit of the bytes that end a run of plain string text: a quote, a backslash, a control
// character, DEL and everything above ASCII. Borrows and carries can mark bytes after a marked one,
// never before, so the lowest mark is exact, which is all that is read.
std::uint64_t StringStops(std::uint64_t word) {
    const std::uint64_t quote = word ^ (everyByte * '"');
    const std::uint64_t backslash = word ^ (everyByte * '\\');
    const std::uint64_t control = (word - everyByte * 0x20) & ~word;
    const std::uint64_t high = (word + everyByte) | word;
    return (control | high | ((quote - everyByte) & ~quote) | ((backslash - everyByte) & ~backslash)) &
           highBits;
}

// Which byte of the word holds the lowest set bit of `mask`.
std::size_t FirstMarked(std::uint64_t mask) {
    return static_cast<std::size_t>(std::countr_zero(mask)) / 8;
}

// Powers of ten a double holds exactly.
constexpr double exactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Every integer up to this one is a double.
constexpr std::uint64_t exactDoubleIntegers = std::uint64_t{1} << 53;

// A key read, with its first eight bytes as a number, so that telling keys apart mostly takes a
// comparison of numbers.
struct Key {
    // `readable`: how many bytes from the key's start may be read (the key may end earlier).
    Key(std::string_view key, std::size_t readable) : text(key) {
        if (key.size() < 8 && readable >= 8) {
            head = LoadWord(key.data()) & ((std::uint64_t{1} << (8 * key.size())) - 1);
        } else if (key.size() >= 8) {
            head = LoadWord(key.data());
        } else {
            for (std::size_t i = 0; i < key.size(); ++i) {
                head |= std::uint64_t{static_cast<unsigned char>(key[i])} << (8 * i);
            }
        }
    }

    bool Is(const Key& other) const {
        return head == other.head && text.size() == other.text.size() &&
               (text.size() <= 8 ||
                std::memcmp(text.data() + 8, other.text.data() + 8, text.size() - 8) == 0);
    }

    std::string_view text;
    std::uint64_t head = 0;
};

class PlainReader {
public:
    explicit PlainReader(std::string_view text) : _at(text.data()), _end(text.data() + text.size()) {
        // Enough for the open items of a usual file, so that the stacks do not grow while reading it.
        _values.reserve(48);
        _keys.reserve(32);
    }

    std::optional<Json> Document() {
        SkipLayout();
        if (!Value(0)) {
            return std::nullopt;
        }
        SkipLayout();
        if (_at != _end) {
            return std::nullopt;
        }
        return std::move(_values.back());
    }

private:
    // Layout is mostly a line break and a run of spaces: a character above the space ends it at
    // once, and spaces go a word at a time.
    void SkipLayout() {
        const char* at = _at;
        const char* const end = _end;
        if (at == end || static_cast<unsigned char>(*at) > ' ') {
            return;
        }
        for (;;) {
            if (*at != ' ') {
                if (*at != '\n' && *at != '\r' && *at != '\t') {
                    break;
                }
                ++at;
            }
            for (;;) {
                if (end - at < 8) {
                    while (at != end && *at == ' ') {
                        ++at;
                    }
                    if (at == end) {
                        _at = at;
                        return;
                    }
                    break;
                }
                // The lowest set bit of the word's difference from eight spaces is in its first
                // byte that is not one.
                if (const std::uint64_t notSpaces = LoadWord(at) ^ (everyByte * ' '); notSpaces != 0) {
                    at += FirstMarked(notSpaces);
                    break;
                }
                at += 8;
            }
            if (static_cast<unsigned char>(*at) > ' ') {
                break;
            }
        }
        _at = at;
    }

    bool Literal(std::string_view word) {
        if (static_cast<std::size_t>(_end - _at) < word.size() ||
            std::string_view(_at, word.size()) != word) {
            return false;
        }
        _at += word.size();
        return true;
    }

    // Reads one value and puts it on top of `_values`. Leaves are made in place from their type, so
    // that no temporary value is made, moved and destroyed; objects and arrays are made at their
    // final size from the items above them once they close.
    bool Value(std::size_t depth) {
        if (_at == _end) {
            return false;
        }
        switch (*_at) {
        case '{':
            return Object(depth + 1);
        case '[':
            return Array(depth + 1);
        case '"': {
            std::string_view text;
            bool decoded = false;
            if (!String(text, decoded)) {
                return false;
            }
            _values.emplace_back(Json::value_t::string).get_ref<Json::string_t&>().assign(text);
            return true;
        }
        case 't':
            _values.emplace_back(Json::value_t::boolean).get_ref<Json::boolean_t&>() = true;
            return Literal("true");
        case 'f':
            _values.emplace_back(Json::value_t::boolean);
            return Literal("false");
        case 'n':
            _values.emplace_back(nullptr);
            return Literal("null");
        default:
            return Number();
        }
    }

    bool Object(std::size_t depth) {
        if (depth > maxJsonNesting) {
            return false;
        }
        ++_at;
        SkipLayout();
        if (_at != _end && *_at == '}') {
            ++_at;
            _values.emplace_back(Json::value_t::object);
            return true;
        }
        // Keys and values wait on stacks shared by every open object and move into the object once
        // it is closed, at its final size: growing the object member by member would copy every
        // member (with its whole subtree) at each growth, its constant keys having no move. A key
        // is a view of the text unless it has escapes.
        const std::size_t firstKey = _keys.size();
        const std::size_t firstValue = _values.size();
        for (;;) {
            std::string_view key;
            bool decoded = false;
            if (_at == _end || *_at != '"' || !String(key, decoded)) {
                return false;
            }
            if (decoded) {
                key = _decodedKeys.emplace_front(key);
            }
            SkipLayout();
            if (_at == _end || *_at != ':') {
                return false;
            }
            ++_at;
            SkipLayout();
            if (!Value(depth)) {
                return false;
            }
            // As the full parser does: a repeated key keeps its first place and takes the last value.
            const Key read(key, decoded ? key.size() : static_cast<std::size_t>(_end - key.data()));
            const auto open = _keys.begin() + static_cast<std::ptrdiff_t>(firstKey);
            const auto same =
                std::find_if(open, _keys.end(), [&](const Key& other) { return other.Is(read); });
            if (same != _keys.end()) {
                _values[firstValue + static_cast<std::size_t>(same - open)] = std::move(_values.back());
                _values.pop_back();
            } else {
                _keys.push_back(read);
            }
            bool closed = false;
            if (!AfterItem('}', closed)) {
                return false;
            }
            if (closed) {
                break;
            }
        }
        Json& object = _values.emplace_back(Json::value_t::object);
        auto& members = object.get_ref<Json::object_t&>();
        const std::size_t count = _keys.size() - firstKey;
        members.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            members.emplace_back(_keys[firstKey + i].text, std::move(_values[firstValue + i]));
        }
        CloseOn(firstValue);
        _keys.erase(_keys.begin() + static_cast<std::ptrdiff_t>(firstKey), _keys.end());
        return true;
    }

    // After a member or an element: the closing mark ends the object or array (`closed`), a comma
    // goes on to the next; anything else is not plain JSON.
    bool AfterItem(char close, bool& closed) {
        SkipLayout();
        if (_at == _end || (*_at != close && *_at != ',')) {
            return false;
        }
        closed = *_at == close;
        ++_at;
        if (!closed) {
            SkipLayout();
        }
        return true;
    }

    bool Array(std::size_t depth) {
        if (depth > maxJsonNesting) {
            return false;
        }
        ++_at;
        SkipLayout();
        if (_at != _end && *_at == ']') {
            ++_at;
            _values.emplace_back(Json::value_t::array);
            return true;
        }
        // As for objects: elements wait on the shared stack and move in at the array's final size.
        const std::size_t first = _values.size();
        for (;;) {
            if (!Value(depth)) {
                return false;
            }
            bool closed = false;
            if (!AfterItem(']', closed)) {
                return false;
            }
            if (closed) {
                break;
            }
        }
        const std::size_t count = _values.size() - first;
        Json& array = _values.emplace_back(Json::value_t::array);
        const auto items = _values.begin() + static_cast<std::ptrdiff_t>(first);
        array.get_ref<Json::array_t&>().assign(
            std::make_move_iterator(items),
            std::make_move_iterator(items + static_cast<std::ptrdiff_t>(count)));
        CloseOn(first);
        return true;
    }

    // The object or array just made on top of the stack takes the place of its items, which it has
    // taken.
    void CloseOn(std::size_t first) {
        _values[first].swap(_values.back());
        _values.resize(first + 1);
    }

    // The first character from `at` that is not plain string text, or the end.
    const char* PlainRun(const char* at) const {
        while (_end - at >= 8) {
            if (const std::uint64_t stops = StringStops(LoadWord(at)); stops != 0) {
                return at + FirstMarked(stops);
            }
            at += 8;
        }
        while (at != _end && *at != '"' && *at != '\\' && static_cast<unsigned char>(*at) >= 0x20 &&
               static_cast<unsigned char>(*at) < 0x7f) {
            ++at;
        }
        return at;
    }

    // Printable ASCII and the escapes but surrogate halves; anything else is the full parser's.
    // Without escapes the string is a view of the text; with them (`decoded`), of `_decoded`, until
    // the next string.
    bool String(std::string_view& out, bool& decoded) {
        ++_at;
        const char* start = _at;
        _at = PlainRun(_at);
        if (_at == _end) {
            return false;
        }
        if (*_at == '"') {
            out = std::string_view(start, static_cast<std::size_t>(_at - start));
            ++_at;
            return true;
        }
        return Escaped(start, out, decoded);
    }

    // The rest of a string from its first character that is no plain text: what String reads
    // quickly, apart, so that it stays small.
    [[gnu::noinline]] bool Escaped(const char* start, std::string_view& out, bool& decoded) {
        _decoded.assign(start, _at);
        for (;;) {
            if (*_at != '\\' || ++_at == _end) {
                return false;
            }
            switch (*_at++) {
            case '"':
                _decoded += '"';
                break;
            case '\\':
                _decoded += '\\';
                break;
            case '/':
                _decoded += '/';
                break;
            case 'b':
                _decoded += '\b';
                break;
            case 'f':
                _decoded += '\f';
                break;
            case 'n':
                _decoded += '\n';
                break;
            case 'r':
                _decoded += '\r';
                break;
            case 't':
                _decoded += '\t';
                break;
            case 'u': {
                if (_end - _at < 4) {
                    return false;
                }
                std::uint32_t code = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = HexValue(*_at++);
                    if (digit < 0) {
                        return false;
                    }
                    code = code * 16 + static_cast<std::uint32_t>(digit);
                }
                if (code >= 0xD800 && code <= 0xDFFF) {
                    return false;
                }
                if (code < 0x80) {
                    _decoded += static_cast<char>(code);
                } else if (code < 0x800) {
                    _decoded += static_cast<char>(0xC0 | (code >> 6));
                    _decoded += static_cast<char>(0x80 | (code & 0x3F));
                } else {
                    _decoded += static_cast<char>(0xE0 | (code >> 12));
                    _decoded += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    _decoded += static_cast<char>(0x80 | (code & 0x3F));
                }
                break;
            }
            default:
                return false;
            }
            start = _at;
            _at = PlainRun(_at);
            _decoded.append(start, _at);
            if (_at == _end) {
                return false;
            }
            if (*_at == '"') {
                ++_at;
                out = _decoded;
                decoded = true;
                return true;
            }
        }
    }

    // The grammar's number; integers as the full parser reads them (unsigned without a sign,
    // signed with one, a double when either overflows), the rest as the nearest double.
    bool Number() {
        const char* const start = _at;
        const char* const end = _end;
        const char* at = _at;
        bool negative = false;
        if (*at == '-') {
            negative = true;
            ++at;
        }
        if (at == end) {
            return false;
        }
        // The digits of integer and fraction as one integer, while it is sure to fit (19 digits).
        std::uint64_t digits = 0;
        std::size_t digitCount = 0;
        std::size_t fractionDigits = 0;
        const auto takeDigits = [&] {
            const char* const first = at;
            while (at != end && IsDigit(*at)) {
                if (digitCount < 19) {
                    digits = digits * 10 + static_cast<std::uint64_t>(*at - '0');
                }
                ++digitCount;
                ++at;
            }
            return static_cast<std::size_t>(at - first);
        };
        if (*at == '0') {
            ++at;
            ++digitCount;
        } else if (*at >= '1' && *at <= '9') {
            takeDigits();
        } else {
            return false;
        }
        bool integer = true;
        if (at != end && *at == '.') {
            integer = false;
            ++at;
            if (at == end || !IsDigit(*at)) {
                return false;
            }
            fractionDigits = takeDigits();
        }
        int exponent = 0;
        if (at != end && (*at == 'e' || *at == 'E')) {
            integer = false;
            ++at;
            bool negativeExponent = false;
            if (at != end && (*at == '+' || *at == '-')) {
                negativeExponent = *at == '-';
                ++at;
            }
            if (at == end || !IsDigit(*at)) {
                return false;
            }
            while (at != end && IsDigit(*at)) {
                // Past a few digits the exponent only has to stay out of the quick range below.
                if (exponent < 10000) {
                    exponent = exponent * 10 + (*at - '0');
                }
                ++at;
            }
            if (negativeExponent) {
                exponent = -exponent;
            }
        }
        _at = at;
        if (digitCount <= 19) {
            if (integer) {
                if (!negative) {
                    _values.emplace_back(Json::value_t::number_unsigned).get_ref<Json::number_unsigned_t&>() =
                        digits;
                    return true;
                }
                constexpr std::uint64_t lowest = std::uint64_t{1} << 63;
                if (digits <= lowest) {
                    const std::int64_t value = digits == lowest ? std::numeric_limits<std::int64_t>::min()
                                                                : -static_cast<std::int64_t>(digits);
                    _values.emplace_back(Json::value_t::number_integer).get_ref<Json::number_integer_t&>() =
                        value;
                    return true;
                }
            }
#if FLT_EVAL_METHOD == 0
            // Both the digits and the power of ten are exact doubles, so one correctly rounded
            // product or quotient is the nearest double to the number, as the full parser reads it.
            const int scale = exponent - static_cast<int>(fractionDigits);
            if (!integer && digits <= exactDoubleIntegers && scale >= -22 && scale <= 22) {
                double value = static_cast<double>(digits);
                value = scale < 0 ? value / exactPowersOfTen[-scale] : value * exactPowersOfTen[scale];
                _values.emplace_back(Json::value_t::number_float).get_ref<Json::number_float_t&>() =
                    negative ? -value : value;
                return true;
            }
#endif
        }
        return LongNumber(start, integer, negative);
    }

    // A number of the grammar, from `start` to `_at`, that the quick ways above do not take.
    [[gnu::noinline]] bool LongNumber(const char* start, bool integer, bool negative) {
        if (integer) {
            if (negative) {
                std::int64_t value = 0;
                const auto [end, error] = std::from_chars(start, _at, value);
                if (error == std::errc() && end == _at) {
                    _values.emplace_back(Json::value_t::number_integer).get_ref<Json::number_integer_t&>() =
                        value;
                    return true;
                }
            } else {
                std::uint64_t value = 0;
                const auto [end, error] = std::from_chars(start, _at, value);
                if (error == std::errc() && end == _at) {
                    _values.emplace_back(Json::value_t::number_unsigned).get_ref<Json::number_unsigned_t&>() =
                        value;
                    return true;
                }
            }
        }
#if defined(__cpp_lib_to_chars)
        // Both readings round correctly, so they agree wherever the result is a normal double; the
        // rest (zero, the range's edges) goes the full parser's way below.
        {
            double value = 0.0;
            const auto [end, error] = std::from_chars(start, _at, value);
            if (error == std::errc() && end == _at && std::isnormal(value)) {
                _values.emplace_back(Json::value_t::number_float).get_ref<Json::number_float_t&>() = value;
                return true;
            }
        }
#endif
        // A number past the double range, or so small it loses precision, is the full parser's.
        // strtod, as the full parser reads it (the browser's library has no floating-point
        // from_chars), on a copy: the text goes on after the number, and strtod would read on into
        // forms JSON does not have ("0x1"). The point is the locale's, as the full parser makes it.
        std::string token(start, _at);
        if (const char point = *std::localeconv()->decimal_point; point != '.') {
            std::replace(token.begin(), token.end(), '.', point);
        }
        char* end = nullptr;
        errno = 0;
        const double value = std::strtod(token.c_str(), &end);
        if (errno == ERANGE || end != token.c_str() + token.size() || !std::isfinite(value)) {
            return false;
        }
        _values.emplace_back(Json::value_t::number_float).get_ref<Json::number_float_t&>() = value;
        return true;
    }

    const char* _at;
    const char* _end;
    // The values of the objects and arrays still open, innermost last, and the keys of the objects'
    // members read so far.
    std::vector<Json> _values;
    std::vector<Key> _keys;
    // The last string read that had escapes, and the keys that had them (kept until the end).
    std::string _decoded;
    std::forward_list<std::string> _decodedKeys;
};

} // namespace

namespace {

void ReleaseBelow(Json& json, std::size_t depth) {
    if (json.is_object()) {
        auto& members = json.get_ref<Json::object_t&>();
        if (depth < maxJsonNesting) {
            for (auto& member : members) {
                ReleaseBelow(member.second, depth + 1);
            }
        }
        members.clear();
    } else if (json.is_array()) {
        auto& elements = json.get_ref<Json::array_t&>();
        if (depth < maxJsonNesting) {
            for (Json& element : elements) {
                ReleaseBelow(element, depth + 1);
            }
        }
        elements.clear();
    }
    // An empty container or a leaf: its own teardown has nothing to list.
    json = nullptr;
}

} // namespace

void ReleaseJson(Json& json) {
    ReleaseBelow(json, 0);
}

std::optional<Json> ParsePlainJson(std::string_view text) {
    return PlainReader(text).Document();
}

} // namespace Engine
