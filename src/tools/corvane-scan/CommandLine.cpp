/*
 * Turns the argument list into a CommandLine in one pass from left to right, stopping at the first
 * error. An argument is an input, a switch or an option with a value. formatFromName and
 * positiveNumber check the values and return nullopt for a bad one, which the loop turns into the
 * error text. Giving a valued option twice keeps the later value.
 */
#include "tools/corvane-scan/CommandLine.h"

#include <charconv>
#include <string_view>

namespace corvane::tools {

namespace {

std::optional<OutputFormat> formatFromName(std::string_view name)
{
    if (name == "text")
        return OutputFormat::Text;
    if (name == "json")
        return OutputFormat::Json;
    if (name == "sanitized")
        return OutputFormat::Sanitized;
    return std::nullopt;
}

// from_chars accepts no leading space or '+', and the comparison with the end refuses trailing
// characters: "12" gives 12, while "", "5x", "0", "-3" and a number too large for int give
// nullopt.
std::optional<int> positiveNumber(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1)
        return std::nullopt;
    return value;
}

} // namespace

CommandLineResult parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLineResult result;
    CommandLine& line = result.commandLine;
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        // The alias is replaced before the input test below, which would otherwise take "-h" for a
        // file name. After "--" it is one.
        if (argument == "-h" && !optionsEnded)
            argument = "--help";
        if (optionsEnded || argument == "-" || !argument.starts_with("--")) {
            line.inputs.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::string_view name = argument;
        std::optional<std::string_view> inlineValue;
        // Splits at the first '=' only, so "--policy=a=b.json" has the value "a=b.json".
        // "--policy=" has an empty value, which is not the same as a missing one.
        if (const size_t equals = argument.find('='); equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            inlineValue = argument.substr(equals + 1);
        }
        const bool takesValue = name == "--policy" || name == "--format" || name == "--repeat";
        if (!takesValue && name != "--stats" && name != "--precise" && name != "--help") {
            result.error = "unknown option " + std::string(name);
            return result;
        }
        if (!takesValue) {
            if (inlineValue) {
                result.error = "option " + std::string(name) + " takes no value";
                return result;
            }
            (name == "--stats" ? line.stats : name == "--precise" ? line.precise : line.help) = true;
            continue;
        }
        std::string_view value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < arguments.size()) {
            // Takes the next argument whatever it looks like and steps over it: in "--policy
            // --stats" the path is "--stats".
            value = arguments[++i];
        } else {
            result.error = "option " + std::string(name) + " needs a value";
            return result;
        }
        if (name == "--policy") {
            line.policyPath = std::string(value);
        } else if (name == "--format") {
            const auto format = formatFromName(value);
            if (!format) {
                result.error = "unknown format '" + std::string(value) + "' (text, json or sanitized)";
                return result;
            }
            line.format = *format;
        } else {
            const auto repeat = positiveNumber(value);
            if (!repeat) {
                result.error = "--repeat needs a whole number of at least 1, not '" + std::string(value) + "'";
                return result;
            }
            line.repeat = *repeat;
        }
    }
    if (line.inputs.empty())
        line.inputs.emplace_back("-");
    return result;
}

} // namespace corvane::tools
