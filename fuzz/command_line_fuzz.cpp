// Fuzzes the game program's command line: the input is its arguments, one per line. Any line must
// either run or be refused with exit status 2 and one error line, never throw or overflow.
#include "app/blastwater_command_line.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments{"blastwater"};
    for (std::size_t start = 0; start <= text.size() && arguments.size() < 64;) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        arguments.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    const CommandLineResult result = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    if (!result.line) {
        const bool help = result.exitStatus == 0 && !result.out.empty();
        const bool refused =
            result.exitStatus == 2 && !result.err.empty() && result.err.find('\n') == result.err.size() - 1;
        if (!help && !refused) {
            std::abort();
        }
    }
    return 0;
}
