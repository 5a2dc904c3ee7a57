/*
 * Runs the built tool as a separate process to pin its command-line contract: help exits 0 with a
 * usage text, and a bad command line exits 2 with a message. Both are parameterised, so another
 * command or mistake is one more entry in a value list. RunTool starts in the source tree by
 * default, which is what makes the relative assets/ arguments resolve.
 */
#include "tests/app/author/author_test_support.hpp"
#include "tests/named_case.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace AuthorTest;
using ::testing::HasSubstr;

namespace {

class HelpFor : public ::testing::TestWithParam<const char*> {};

// The empty parameter asks for the help of the tool itself, without a command.
TEST_P(HelpFor, PrintsUsageAndExitsZero) {
    const ToolRun run = RunTool(std::string(GetParam()) + " --help");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("Usage:"));
}

INSTANTIATE_TEST_SUITE_P(ToolAndCommands, HelpFor,
                         ::testing::Values("", "validate", "autoinit", "new", "nodes", "query"));

// The inherited name becomes the test's name, so it must be unique and free of spaces and
// punctuation.
struct BadCommandLine : BwTesting::NamedCase {
    const char* arguments;
};

class BadArguments : public ::testing::TestWithParam<BadCommandLine> {};

TEST_P(BadArguments, ExitTwoWithAMessage) {
    const ToolRun run = RunTool(GetParam().arguments);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_FALSE(run.output.empty());
}

// In the last case the file exists, but under assets/samples while --assets names assets/stages.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadArguments,
    ::testing::Values(BadCommandLine{"NoCommand", ""}, BadCommandLine{"UnknownCommand", "explode"},
                      BadCommandLine{"UnknownOption", "validate --colour"},
                      BadCommandLine{"MissingFile", "autoinit"},
                      BadCommandLine{"FileThatDoesNotExist", "nodes assets/samples/nothing.json"},
                      BadCommandLine{"MissingIdentifier", "query assets/samples/sample_group.json"},
                      BadCommandLine{"FolderThatDoesNotExist", "new 'Data/Data Group' /nonexistent/folder"},
                      BadCommandLine{"FileOutsideTheAssetsFolder",
                                     "query assets/samples/sample_group.json Bob --assets assets/stages"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, AnUnknownCommandIsNamedAndTheCommandsAreListed) {
    const ToolRun run = RunTool("explode");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_THAT(run.output, HasSubstr("unknown command \"explode\""));
    EXPECT_THAT(run.output, HasSubstr("validate, autoinit, new, nodes, query"));
}

} // namespace
