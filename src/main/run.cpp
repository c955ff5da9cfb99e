// The run sequence and the one place where exit statuses are decided.
#include "run.hpp"

#include "acquire/acquire.hpp"
#include "calc/calc.hpp"
#include "check/check.hpp"
#include "figures/figures.hpp"
#include "report/report.hpp"
#include "textio/textio.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace ravitol {

namespace {

constexpr int EXIT_DONE = 0;
// The report, or a server file given to --check, could not be read.
constexpr int EXIT_SCAN_FAILED = 1;
// --check found a recommended line that the server's files lack, hold
// otherwise or override.
constexpr int EXIT_CHANGE_NEEDED = 3;
// A run that cannot go on (a read or write that fails, a bad number at the
// DS prompt) has always ended with 217, and scripts test for it.
constexpr int EXIT_RUN_ERROR = 217;

// Only "/i" and "/I" select keyboard entry; "-i", "i" and "/i " are file
// names.
bool isKeyboardSwitch(std::string_view argument) { return argument == "/i" || argument == "/I"; }

// What users of either platform type for help. A file of that name is still
// scanned, as it always was.
bool asksForHelp(const std::string& argument) {
    return (argument == "/?" || argument == "-?" || argument == "-h" || argument == "--help") &&
           !fileExists(argument);
}

bool asksForVersion(const std::string& argument) {
    return argument == "--version" && !fileExists(argument);
}

// Like the help switches, a file named --check is still a report.
bool asksForCheck(const std::string& argument) {
    return argument == "--check" && !fileExists(argument);
}

int run(std::span<const std::string> arguments) {
    if (arguments.empty() || asksForHelp(arguments[0])) {
        printUsage();
        if (!arguments.empty()) {
            printCheckUsage();
        }
        return EXIT_DONE;
    }
    if (asksForVersion(arguments[0])) {
        printVersion();
        return EXIT_DONE;
    }
    std::optional<std::vector<ServerFile>> serverFiles;
    if (asksForCheck(arguments[0])) {
        serverFiles = takeServerFiles(arguments.subspan(1));
        if (!serverFiles) {
            return EXIT_SCAN_FAILED;
        }
        arguments = arguments.subspan(1);
    }
    MemoryFigures figures;
    if (isKeyboardSwitch(arguments[0])) {
        enterFiguresInteractively(figures);
        figures.figuresOk = true;
    } else {
        figures.figuresOk = scanReport(arguments[0], figures);
    }
    // The scanner has said what went wrong; a script must not take the run
    // for a success.
    if (!figures.figuresOk) {
        return EXIT_SCAN_FAILED;
    }
    showFigures(figures);
    calculateSettings(figures);
    printRecommendations(figures);
    if (serverFiles) {
        const CheckOutcome outcome = checkServerFiles(figures, *serverFiles);
        return outcome == CheckOutcome::filesUnreadable ? EXIT_SCAN_FAILED
               : outcome == CheckOutcome::mustChange    ? EXIT_CHANGE_NEEDED
                                                        : EXIT_DONE;
    }
    return EXIT_DONE;
}

}  // namespace

int runProgram(std::span<const std::string> arguments) {
    try {
        return run(arguments);
    } catch (const RunError& error) {
        reportError(error.subject(), error.problem());
        return EXIT_RUN_ERROR;
    }
}

}  // namespace ravitol
