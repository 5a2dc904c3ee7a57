/*
 * Checks that dropping whitespace between JSON tokens changes neither the value of a text nor
 * whether it parses.
 */
#include "engine/core/json_layout.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using Engine::WithoutLayout;
using Json = nlohmann::ordered_json;

struct LayoutCase {
    const char* text;
    const char* shortForm;
};

TEST(JsonLayoutTest, DropsWhitespaceBetweenTokensAndKeepsStringsAndTokenBoundaries) {
    // One space stays where two tokens would otherwise join: "[1 2]" must not turn into the valid
    // "[12]", nor "nul\nl" into null. Between 1 and a quoted string it can go, as the quote
    // already parts them.
    const LayoutCase cases[] = {
        {"{\n  \"a\": [1, 2.5e3,\t-3],\r\n  \"b\" : {\"c\": null}\n}\n",
         R"({"a":[1,2.5e3,-3],"b":{"c":null}})"},
        {R"(["two  spaces", "tab\tand \"quoted \\\" text\"", "\\"])",
         R"(["two  spaces","tab\tand \"quoted \\\" text\"","\\"])"},
        {"  true  ", "true"},
        {"[1 2]", "[1 2]"},
        {"[tru e, nul\nl]", "[tru e,nul l]"},
        {"- 1", "- 1"},
        {"1 \"a\"", "1\"a\""},
        {"\"unterminated  \\", "\"unterminated  \\"},
        {"", ""},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string shortForm = WithoutLayout(c.text);
        EXPECT_EQ(shortForm, c.shortForm);
        // With these arguments a malformed text gives a discarded value instead of an exception.
        const Json original = Json::parse(c.text, nullptr, false);
        const Json parsed = Json::parse(shortForm, nullptr, false);
        EXPECT_EQ(parsed.is_discarded(), original.is_discarded()) << "it parses exactly when the text does";
        if (!original.is_discarded()) {
            EXPECT_EQ(parsed, original);
        }
    }
}

} // namespace
