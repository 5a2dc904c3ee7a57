#include "engine/core/plain_json.hpp"

#include "engine/core/json_nesting.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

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
        out = Json::object();
        SkipLayout();
        if (_at != _end && *_at == '}') {
            ++_at;
            return true;
        }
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
            out[std::move(key)] = std::move(value);
            bool closed = false;
            if (!AfterItem('}', closed)) {
                return false;
            }
            if (closed) {
                return true;
            }
        }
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
        out = Json::array();
        SkipLayout();
        if (_at != _end && *_at == ']') {
            ++_at;
            return true;
        }
        for (;;) {
            Json value;
            if (!Value(value, depth)) {
                return false;
            }
            out.push_back(std::move(value));
            bool closed = false;
            if (!AfterItem(']', closed)) {
                return false;
            }
            if (closed) {
                return true;
            }
        }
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
};

} // namespace

std::optional<Json> ParsePlainJson(std::string_view text) {
    return PlainReader(text).Document();
}

} // namespace Engine
