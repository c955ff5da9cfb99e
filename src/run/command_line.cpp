// The command line: the modes its first argument selects, the usage text and
// the version line. A new mode is a row of MODES.
#include "run.hpp"

#include "table/table.hpp"

#include <array>
#include <span>
#include <string_view>

namespace ravitol {

namespace {

constexpr std::array<std::string_view, 9> USAGE{{
    "",
    "Usage:",
    "",
    "ravitol segfile | /i",
    "",
    "Where segfile is the path and file name of the segstats.txt file",
    "",
    "or use /i to enter the figure manually",
    "",
}};

constexpr std::string_view VERSION_LINE = "ravitol " RAVITOL_VERSION;

// What users of either platform type for help.
constexpr std::array<std::string_view, 4> HELP_SWITCHES{{"/?", "-?", "-h", "--help"}};

struct Mode {
    std::string_view name;
    // The lines --help adds for it after the usage text, which was printed
    // as it always was and leaves the later modes out; nothing for none.
    void (*printHelp)();
    // Takes the arguments after the switch.
    Outcome (*run)(std::span<const std::string> arguments);
};

constexpr std::array<Mode, 4> MODES{{
    {.name = "--version",
     .printHelp = nullptr,
     .run =
         [](std::span<const std::string>) {
             console().writeLine(VERSION_LINE);
             return Outcome::done;
         }},
    {.name = "--check", .printHelp = printCheckUsage, .run = checkFiles},
    {.name = "--table", .printHelp = printTableUsage, .run = tabulate},
    {.name = DIFF_SWITCH, .printHelp = printDiffUsage, .run = diffFiles},
}};

void printUsage() {
    for (std::string_view line : USAGE) {
        console().writeLine(line);
    }
}

// A switch is one only when no file of that name exists: a file called
// --check or /? is still a report, as it always was.
bool isSwitch(const std::string& argument, std::string_view name) {
    return argument == name && !fileExists(argument);
}

Outcome run(std::span<const std::string> arguments) {
    if (arguments.empty()) {
        printUsage();
        return Outcome::done;
    }
    for (std::string_view help : HELP_SWITCHES) {
        if (isSwitch(arguments[0], help)) {
            printUsage();
            for (const Mode& mode : MODES) {
                if (mode.printHelp != nullptr) {
                    mode.printHelp();
                }
            }
            return Outcome::done;
        }
    }
    for (const Mode& mode : MODES) {
        if (isSwitch(arguments[0], mode.name)) {
            return mode.run(arguments.subspan(1));
        }
    }
    return advise(arguments[0]).acquired.outcome;
}

}  // namespace

Outcome runCommandLine(std::span<const std::string> arguments) {
    return guarded([arguments] { return run(arguments); });
}

}  // namespace ravitol
