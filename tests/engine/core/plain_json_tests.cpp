#include "engine/core/plain_json.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using Engine::Json;
using Engine::ParsePlainJson;

// Equal value and equal type all the way down: an integer is not its double, a signed integer not
// its unsigned twin, and members come in the same order.
bool SameValue(const Json& a, const Json& b) {
    if (a.type() != b.type()) {
        return false;
    }
    if (a.is_object()) {
        if (a.size() != b.size()) {
            return false;
        }
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            if (i.key() != j.key() || !SameValue(*i, *j)) {
                return false;
            }
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!SameValue(a[i], b[i])) {
                return false;
            }
        }
        return true;
    }
    return a == b;
}

// What the quick reader takes, it reads as the full parser does; it never takes what the full
// parser refuses.
void ExpectAsTheFullParser(const std::string& text, bool taken) {
    const Json full = Json::parse(text, nullptr, false);
    const std::optional<Json> plain = ParsePlainJson(text);
    EXPECT_EQ(plain.has_value(), taken);
    if (plain) {
        ASSERT_FALSE(full.is_discarded()) << "taken, but the full parser refuses it";
        EXPECT_TRUE(SameValue(*plain, full)) << plain->dump() << "\nthe full parser: " << full.dump();
    }
}

TEST(PlainJsonTest, ReadsWhatTheFullParserReadsTypeForTypeAndLeavesTheRestToIt) {
    struct Case {
        std::string text;
        bool taken;
    };
    const std::string deep256 = std::string(256, '[') + std::string(256, ']');
    const std::string deep257 = std::string(257, '[') + std::string(257, ']');
    // Runs of spaces of every length around the eight the reader skips at once.
    std::string indented = "{\n";
    const std::pair<std::size_t, const char*> runs[] = {{20, "\"k\":"}, {9, "[1,\t"}, {8, "2"}, {17, ", 3"},
                                                        {7, "]"},       {16, "}"},    {8, ""}};
    for (const auto& [spaces, token] : runs) {
        indented.append(spaces, ' ');
        indented += token;
    }
    std::string spacedTail = "1";
    spacedTail.append(16, ' ');
    spacedTail += "x";
    const Case cases[] = {
        {R"( {"a": [1, -2, 3.5, 1e3, -0, 0, true, false, null], "b": {}, "c": []} )", true},
        {R"({"z": 1, "a": 2, "z": 3})", true},
        {"18446744073709551615", true},
        {"18446744073709551616", true},
        {"-9223372036854775808", true},
        {"-9223372036854775809", true},
        {"0.1", true},
        {"2.2250738585072014e-308", true},
        {"123456789012345678901234567890e-10", true},
        {R"("esc \" \\ \/ \b \f \n \r \t \u0041\u00e9\u20ac\u0000")", true},
        {deep256, true},
        {R"({"a": {"a": 1, "b": {"a": 2, "a": [3]}, "a": 4}, "b": [[1, [2, {}]], {"a": [ ]}], "a": 5})",
         true},
        {indented, true},
        {"-0.0", true},
        {"1.7976931348623157e308", true},
        {"4.9e-324", false},
        {spacedTail, false},
        {"1e400", false},
        {"1e-400", false},
        {deep257, false},
        {R"("\ud83d\ude00")", false},
        {"\"caf\xc3\xa9\"", false},
        {"\xEF\xBB\xBF{}", false},
        {"\"tab\there\"", false},
        {"\"del\x7f\"", false},
        {R"("\x")", false},
        {R"("\u12G4")", false},
        {"[1,]", false},
        {R"({"a": 1,})", false},
        {R"({"a" 1})", false},
        {R"({1: 2})", false},
        {"01", false},
        {"1.", false},
        {".5", false},
        {"+1", false},
        {"1e", false},
        {"-", false},
        {"tru", false},
        {"nulll", false},
        {"1 2", false},
        {"[", false},
        {"\"open", false},
        {"", false},
        {"   ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size() > 80 ? c.text.substr(0, 80) + "..." : c.text);
        ExpectAsTheFullParser(c.text, c.taken);
    }
}

// String text is read a word at a time: whatever ends plain text (a quote, an escape, a control
// character, DEL, a byte above ASCII) is found at every place in a word and in the last bytes of
// the text, and the characters next to those that end it stay plain.
TEST(PlainJsonTest, FindsTheEndOfPlainStringTextAtEveryPlaceInAWord) {
    struct Mark {
        std::string text;
        bool taken;
    };
    const Mark marks[] = {
        {"\\\"", true},  {"\\n", true},   {"\\u00e9", true}, {"\"", false},
        {"\\", false},   {"\x1f", false}, {"\x01", false},   {std::string(1, '\0'), false},
        {"\x7f", false}, {"\x80", false}, {"\xff", false},   {" ", true},
        {"~", true},     {"!", true},     {"#", true},       {"[", true},
        {"]", true},     {"\x7e", true},
    };
    for (std::size_t before = 0; before <= 17; ++before) {
        for (std::size_t after = 0; after <= 9; after += 3) {
            for (const Mark& mark : marks) {
                const std::string body = std::string(before, 'a') + mark.text + std::string(after, 'q');
                SCOPED_TRACE(testing::Message()
                             << "before " << before << ", after " << after << ": " << body);
                // As the whole text, so the string ends near the end of the text, and as a key and a
                // value inside an object, so it does not.
                ExpectAsTheFullParser("\"" + body + "\"", mark.taken);
                ExpectAsTheFullParser("{\"" + body + "\": \"" + body + "\", \"k\": 1}", mark.taken);
            }
        }
    }
}

// Short numbers are made from their digits without a library call: at the edges of that way
// (digits a double holds exactly, powers of ten it holds exactly, integers of 19 and 20 digits)
// every number still reads as the full parser reads it.
TEST(PlainJsonTest, ReadsNumbersAtTheEdgesOfTheQuickWayAsTheFullParser) {
    const char* const numbers[] = {
        "0",
        "-0",
        "7",
        "-7",
        "0.0",
        "-0.0",
        "0e0",
        "0.5e-3",
        "1E+2",
        "1e22",
        "1e23",
        "-1e-22",
        "1e-23",
        "123456789e13",
        "123456789e14",
        "0.0000000000000000000001",
        "0.00000000000000000000012",
        "9007199254740992.5",
        "9007199254740993.5",
        "900719925474099.3",
        "9007199254740993e-3",
        "1234567890123456789",
        "12345678901234567890",
        "9999999999999999999",
        "-9999999999999999999",
        "-9223372036854775807",
        "-9223372036854775808",
        "-9223372036854775809",
        "18446744073709551615",
        "18446744073709551616",
        "0.1",
        "0.2",
        "0.3",
        "-17.32",
        "3.14159",
        "2.5e-10",
        "1.7976931348623157e308",
        "12345678901234567890.5",
        "1e0000000000000000000005",
        "1e-0000000000000000000005",
        "1.5e99999999999",
        "0.30000000000000004",
        "4.35",
        "1.005",
        "8.589973e9",
        "61.8227913935318852",
        "19428791.18058144418",
    };
    for (const char* number : numbers) {
        SCOPED_TRACE(number);
        const std::string text = number;
        const bool taken = text != "1.5e99999999999";
        ExpectAsTheFullParser(text, taken);
        ExpectAsTheFullParser("[" + text + "," + text + "]", taken);
    }
}

// Keys with escapes are decoded apart from the text; a key repeated in another spelling is still
// the same key, and a later string with escapes does not change a decoded key already read.
TEST(PlainJsonTest, KeysWithEscapesAreTheKeysTheyDecodeTo) {
    ExpectAsTheFullParser(
        R"({"\u0061": 1, "b": {"\u0063\n": 2, "c\n": 3, "x": "\u0063\u0063"}, "a": 4, "\/": 5})", true);
    // Keys alike in their first eight bytes, or alike but for their length, or read in the last
    // bytes of the text, are still told apart, and repeats of them still found.
    const char* const alike[] = {
        R"({"abcdefghX": 1, "abcdefghY": 2, "abcdefghX": 3, "abcdefgh": 4, "abcdefghY": 5})",
        R"({"ab": 1, "ab\u0000": 2, "a": 3, "ab": 4, "ab\u0000": 5, "": 6, "\u0000": 7, "": 8})",
        R"({"a":1,"b":2,"a":3})",
        R"({"a":1})",
        R"({"":{}})",
    };
    for (const char* text : alike) {
        SCOPED_TRACE(text);
        ExpectAsTheFullParser(text, true);
    }
    const std::optional<Json> read = ParsePlainJson(R"({"\u0061b": 1, "\u0078": "\u0079", "ab": 2})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->dump(), R"({"ab":2,"x":"y"})");
}

TEST(PlainJsonTest, TakesEveryShippedAndFixtureFileAsTheFullParserReadsIt) {
    std::size_t files = 0;
    for (const char* folder : {"assets", "tests"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(BW_SOURCE_DIR) / folder)) {
            if (entry.path().extension() != ".json" || !entry.is_regular_file()) {
                continue;
            }
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            SCOPED_TRACE(entry.path().string());
            const Json full = Json::parse(text, nullptr, false);
            const std::optional<Json> plain = ParsePlainJson(text);
            if (folder == std::string("assets")) {
                EXPECT_TRUE(plain) << "a shipped file takes the quick way";
                ++files;
            }
            if (plain) {
                ASSERT_FALSE(full.is_discarded());
                EXPECT_TRUE(SameValue(*plain, full));
            }
        }
    }
    EXPECT_GT(files, 0u);
}

} // namespace

namespace {

// Letting go of a tree leaves null behind, whatever it held: a file's mixed tree, and one far
// deeper than a file may be, whose depths are left to the value's own teardown.
TEST(PlainJsonTest, ReleasingATreeLeavesNullAtAnyDepth) {
    Json mixed = Json::parse(R"({"a": [1, "two", {"b": [[], {}, null, 3.5]}], "c": {"d": "a string too long to be short"}})");
    Json deep = Json::array();
    Json* at = &deep;
    for (int level = 0; level < 5000; ++level) {
        *at = Json::array({Json::object({{"k", Json::array()}})});
        at = &(*at)[0]["k"];
    }
    for (Json* tree : {&mixed, &deep}) {
        Engine::ReleaseJson(*tree);
        EXPECT_TRUE(tree->is_null());
    }
}

} // namespace
