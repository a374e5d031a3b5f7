/*
 * Holds what the command line parses into and the texts printed about it. The caller of
 * parseCommandLine looks at the result's error first, then at help, and only then uses the other
 * fields to load the policy and scan the inputs. The parser, USAGE and HELP each spell out the
 * options separately, so a new or renamed option has to be changed in all three.
 */
#pragma once

// The command line of corvane-scan:
//   corvane-scan [--policy FILE] [--precise] [--format text|json|sanitized] [--repeat N] [--stats] [FILE...]
// Options take their value as the next argument or after '='; "--" ends the options; "-" names
// standard input, which is also the only input when no FILE is given. "-h" is "--help".

#include <optional>
#include <string>
#include <vector>

namespace corvane::tools {

// main switches over this with one branch per value and no default. A new value needs a branch
// there, a name in formatFromName and a place in the error text that lists the formats.
enum class OutputFormat { Text, Json, Sanitized };

struct CommandLine
{
    // Unset means the default policy stays in use. "--policy=" sets it to an empty string, which
    // still counts as given.
    std::optional<std::string> policyPath;
    OutputFormat format = OutputFormat::Text;
    // At least 1 after parsing. The median of the scan times relies on it: with no times it would
    // index an empty vector.
    int repeat = 1;
    bool stats = false;
    bool precise = false; // Precise Detection
    // Parsing goes on after --help, so "--help --bogus" ends in an error and not in the help text.
    bool help = false;
    // Kept in the order given, duplicates included. An error returns before "-" is filled in, so
    // the list can be empty then.
    std::vector<std::string> inputs; // never empty after parsing: "-" when no FILE was given
};

struct CommandLineResult
{
    // After an error this holds just what was parsed before it.
    CommandLine commandLine;
    // Carries no program name and no newline at its end; printError in main adds both.
    std::string error; // empty on success
};

// Expects the arguments without the program name, as main passes them from argv + 1. An empty list
// is valid and gives the defaults with "-" as the input.
CommandLineResult parseCommandLine(const std::vector<std::string>& arguments);

// Has no newline at its end: main adds one after a usage error, and a blank line between this and
// HELP for --help.
inline constexpr const char* USAGE
    = "usage: corvane-scan [--policy FILE] [--precise] [--format text|json|sanitized] [--repeat N] [--stats] "
      "[FILE...]";

// What --help prints after USAGE: every option, the three formats and the exit statuses.
inline constexpr const char* HELP
    = "Scans each FILE as UTF-8 text for secrets and personal data with Corvane's 29\n"
      "built-in patterns. With no FILE, or for -, reads standard input. Bytes that are\n"
      "not UTF-8 read as U+FFFD; positions count UTF-16 code units from 0.\n"
      "\n"
      "Options:\n"
      "  --policy FILE    scan under the policy in FILE: a JSON object with optional\n"
      "                   \"rules\" and \"allowlist\" arrays. Without \"rules\" the eight\n"
      "                   default rules apply; without \"allowlist\" nothing is\n"
      "                   allowlisted.\n"
      "  --precise        Precise Detection, as the program's switch of that name:\n"
      "                   check numbers and keys before reporting them (a card\n"
      "                   number's Luhn digit, the issued ranges of social-security\n"
      "                   numbers; hex digests, paths and words are no secret keys;\n"
      "                   a vendor prefix inside a longer word, a C++ access section,\n"
      "                   a variable or a placeholder is no password), and find more\n"
      "                   kinds: card numbers in groups, AWS keys of other prefixes,\n"
      "                   GitHub, GitLab, Slack app, Stripe restricted, npm and PyPI\n"
      "                   tokens, Slack webhooks, IBANs with a valid checksum\n"
      "  --format FORMAT  what to print on standard output per input (default: text):\n"
      "    text             the overall action and, per detection, its category,\n"
      "                     severity, action, match positions and description; never\n"
      "                     the matched text\n"
      "    json             one JSON object per input and line (JSON Lines), with the\n"
      "                     matched texts and the sanitized text\n"
      "    sanitized        the text with each detection replaced by its redaction\n"
      "                     marker, as a pipe filter; an input with nothing detected\n"
      "                     passes through byte for byte\n"
      "  --repeat N       scan each input N times (N at least 1); report the last scan\n"
      "  --stats          print on standard error, tab-separated, first \"compile\", the\n"
      "                   number of custom patterns and REGEX allowlist entries and\n"
      "                   the time in microseconds to compile them (once: every\n"
      "                   input and repetition shares the compiled policy), then per\n"
      "                   input its path, its length in UTF-16 code units and the\n"
      "                   median scan time in microseconds\n"
      "  -h, --help       print this help and exit\n"
      "  --               end the options: every later argument is a FILE\n"
      "An option's value follows it as the next argument or after '=' (--format=json).\n"
      "\n"
      "A custom rule or REGEX allowlist entry that is skipped (it does not compile, the\n"
      "policy holds more or longer patterns than it may, or it runs out of its time) is\n"
      "named on standard error by its place in the policy, never by its pattern.\n"
      "\n"
      "Exit status:\n"
      "  0  nothing was detected\n"
      "  1  something was detected in at least one input\n"
      "  2  a usage error or a bad policy (nothing is scanned), or an unreadable input\n"
      "     (the other inputs are still scanned), each told on standard error; 2 wins\n"
      "     over 1\n"
      "\n"
      "Examples:\n"
      "  corvane-scan notes.txt\n"
      "  git diff | corvane-scan --format sanitized > safe.diff\n";

} // namespace corvane::tools
