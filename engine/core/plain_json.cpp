#include "engine/core/plain_json.hpp"

#include "engine/core/json_nesting.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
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

class PlainReader {
public:
    explicit PlainReader(std::string_view text) : _at(text.data()), _end(text.data() + text.size()) {}

    std::optional<Json> Document() {
        Json value;
        SkipLayout();
        if (!Value(value, 0)) {
            return std::nullopt;
        }
        SkipLayout();
        if (_at != _end) {
            return std::nullopt;
        }
        return value;
    }

private:
    void SkipLayout() {
        while (_at != _end && (*_at == ' ' || *_at == '\n' || *_at == '\r' || *_at == '\t')) {
            ++_at;
            // Indented files are mostly runs of spaces: those go eight at a time.
            std::uint64_t eight = 0;
            while (_end - _at >= 8 && (std::memcpy(&eight, _at, 8), eight == 0x2020202020202020u)) {
                _at += 8;
            }
        }
    }

    bool Literal(std::string_view word) {
        if (static_cast<std::size_t>(_end - _at) < word.size() ||
            std::string_view(_at, word.size()) != word) {
            return false;
        }
        _at += word.size();
        return true;
    }

    bool Value(Json& out, std::size_t depth) {
        if (_at == _end) {
            return false;
        }
        switch (*_at) {
        case '{':
            return Object(out, depth + 1);
        case '[':
            return Array(out, depth + 1);
        case '"': {
            std::string text;
            if (!String(text)) {
                return false;
            }
            out = std::move(text);
            return true;
        }
        case 't':
            out = true;
            return Literal("true");
        case 'f':
            out = false;
            return Literal("false");
        case 'n':
            out = nullptr;
            return Literal("null");
        default:
            return Number(out);
        }
    }

    bool Object(Json& out, std::size_t depth) {
        if (depth > maxJsonNesting) {
            return false;
        }
        ++_at;
        SkipLayout();
        if (_at != _end && *_at == '}') {
            ++_at;
            out = Json(Json::value_t::object);
            return true;
        }
        // Members wait on a stack shared by every open object and move into the object once it is
        // closed, at its final size: growing the object member by member would copy every member
        // (with its whole subtree) at each growth, its constant keys having no move.
        const std::size_t first = _members.size();
        for (;;) {
            std::string key;
            if (_at == _end || *_at != '"' || !String(key)) {
                return false;
            }
            SkipLayout();
            if (_at == _end || *_at != ':') {
                return false;
            }
            ++_at;
            SkipLayout();
            Json value;
            if (!Value(value, depth)) {
                return false;
            }
            // As the full parser does: a repeated key keeps its first place and takes the last value.
            const auto open = _members.begin() + static_cast<std::ptrdiff_t>(first);
            const auto same =
                std::find_if(open, _members.end(), [&](const auto& member) { return member.first == key; });
            if (same != _members.end()) {
                same->second = std::move(value);
            } else {
                _members.emplace_back(std::move(key), std::move(value));
            }
            bool closed = false;
            if (!AfterItem('}', closed)) {
                return false;
            }
            if (closed) {
                break;
            }
        }
        out = Json(Json::value_t::object);
        auto& object = out.get_ref<Json::object_t&>();
        object.reserve(_members.size() - first);
        for (std::size_t i = first; i < _members.size(); ++i) {
            object.emplace_back(std::move(_members[i].first), std::move(_members[i].second));
        }
        _members.resize(first);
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

    bool Array(Json& out, std::size_t depth) {
        if (depth > maxJsonNesting) {
            return false;
        }
        ++_at;
        SkipLayout();
        if (_at != _end && *_at == ']') {
            ++_at;
            out = Json(Json::value_t::array);
            return true;
        }
        // As for objects: elements wait on a shared stack and move in at the array's final size.
        const std::size_t first = _elements.size();
        for (;;) {
            Json value;
            if (!Value(value, depth)) {
                return false;
            }
            _elements.push_back(std::move(value));
            bool closed = false;
            if (!AfterItem(']', closed)) {
                return false;
            }
            if (closed) {
                break;
            }
        }
        out = Json(Json::value_t::array);
        auto& array = out.get_ref<Json::array_t&>();
        array.reserve(_elements.size() - first);
        std::move(_elements.begin() + static_cast<std::ptrdiff_t>(first), _elements.end(),
                  std::back_inserter(array));
        _elements.resize(first);
        return true;
    }

    // Printable ASCII and the escapes but surrogate halves; anything else is the full parser's.
    bool String(std::string& out) {
        ++_at;
        for (;;) {
            const char* start = _at;
            while (_at != _end && *_at != '"' && *_at != '\\' && static_cast<unsigned char>(*_at) >= 0x20 &&
                   static_cast<unsigned char>(*_at) < 0x7f) {
                ++_at;
            }
            out.append(start, _at);
            if (_at == _end) {
                return false;
            }
            if (*_at == '"') {
                ++_at;
                return true;
            }
            if (*_at != '\\' || ++_at == _end) {
                return false;
            }
            switch (*_at++) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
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
                    out += static_cast<char>(code);
                } else if (code < 0x800) {
                    out += static_cast<char>(0xC0 | (code >> 6));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                } else {
                    out += static_cast<char>(0xE0 | (code >> 12));
                    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                }
                break;
            }
            default:
                return false;
            }
        }
    }

    // The grammar's number; integers as the full parser reads them (unsigned without a sign,
    // signed with one, a double when either overflows), the rest as the nearest double.
    bool Number(Json& out) {
        const char* start = _at;
        bool negative = false;
        if (*_at == '-') {
            negative = true;
            ++_at;
        }
        if (_at == _end) {
            return false;
        }
        if (*_at == '0') {
            ++_at;
        } else if (*_at >= '1' && *_at <= '9') {
            while (_at != _end && IsDigit(*_at)) {
                ++_at;
            }
        } else {
            return false;
        }
        bool integer = true;
        if (_at != _end && *_at == '.') {
            integer = false;
            ++_at;
            if (_at == _end || !IsDigit(*_at)) {
                return false;
            }
            while (_at != _end && IsDigit(*_at)) {
                ++_at;
            }
        }
        if (_at != _end && (*_at == 'e' || *_at == 'E')) {
            integer = false;
            ++_at;
            if (_at != _end && (*_at == '+' || *_at == '-')) {
                ++_at;
            }
            if (_at == _end || !IsDigit(*_at)) {
                return false;
            }
            while (_at != _end && IsDigit(*_at)) {
                ++_at;
            }
        }
        if (integer) {
            if (negative) {
                std::int64_t value = 0;
                const auto [end, error] = std::from_chars(start, _at, value);
                if (error == std::errc() && end == _at) {
                    out = value;
                    return true;
                }
            } else {
                std::uint64_t value = 0;
                const auto [end, error] = std::from_chars(start, _at, value);
                if (error == std::errc() && end == _at) {
                    out = value;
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
                out = value;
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
        out = value;
        return true;
    }

    const char* _at;
    const char* _end;
    // The members and elements of the objects and arrays still open, innermost last.
    std::vector<std::pair<std::string, Json>> _members;
    std::vector<Json> _elements;
};

} // namespace

std::optional<Json> ParsePlainJson(std::string_view text) {
    return PlainReader(text).Document();
}

} // namespace Engine
