#pragma once

// The command line of corvane-scan:
//   corvane-scan [--policy FILE] [--format text|json|sanitized] [--repeat N] [--stats] [FILE...]
// Options take their value as the next argument or after '='; "--" ends the options; "-" names
// standard input, which is also the only input when no FILE is given.

#include <optional>
#include <string>
#include <vector>

namespace corvane::tools {

enum class OutputFormat
{
    Text,
    Json,
    Sanitized
};

struct CommandLine
{
    std::optional<std::string> policyPath;
    OutputFormat format = OutputFormat::Text;
    int repeat = 1;
    bool stats = false;
    bool help = false;
    std::vector<std::string> inputs; // never empty after parsing: "-" when no FILE was given
};

struct CommandLineResult
{
    CommandLine commandLine;
    std::string error; // empty on success
};

CommandLineResult parseCommandLine(const std::vector<std::string>& arguments);

inline constexpr const char* USAGE
    = "usage: corvane-scan [--policy FILE] [--format text|json|sanitized] [--repeat N] [--stats] [FILE...]";

} // namespace corvane::tools
