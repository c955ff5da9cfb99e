// The run sequence and the one place where exit statuses are decided.
#include "run.hpp"

#include "acquire/acquire.hpp"
#include "calc/calc.hpp"
#include "check/check.hpp"
#include "figures/figures.hpp"
#include "report/report.hpp"
#include "table/table.hpp"
#include "textio/textio.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace ravitol {

namespace {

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

bool asksForTable(const std::string& argument) {
    return argument == "--table" && !fileExists(argument);
}

// Like the help switches, a file named --check is still a report.
bool asksForCheck(const std::string& argument) {
    return argument == "--check" && !fileExists(argument);
}

int run(std::span<const std::string> arguments) {
    if (arguments.empty()) {
        printUsage();
        return EXIT_DONE;
    }
    // Help adds the modes that the usage text, printed as it always was,
    // leaves out.
    if (asksForHelp(arguments[0])) {
        printUsage();
        printCheckUsage();
        printTableUsage();
        return EXIT_DONE;
    }
    if (asksForTable(arguments[0])) {
        return writeTable(arguments.subspan(1)) == TableOutcome::everyRowAdvised ? EXIT_DONE
                                                                                 : EXIT_SCAN_FAILED;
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
    // The scanner has said what went wrong; a script must not take the run
    // for a success.
    if (!acquireFigures(arguments[0], figures)) {
        return EXIT_SCAN_FAILED;
    }
    adviseFrom(figures);
    if (serverFiles) {
        return exitStatusOf(checkServerFiles(figures, *serverFiles));
    }
    return EXIT_DONE;
}

}  // namespace

void adviseFrom(MemoryFigures& figures) {
    showFigures(figures);
    calculateSettings(figures);
    printRecommendations(figures);
}

bool acquireFigures(const std::string& argument, MemoryFigures& figures) {
    if (isKeyboardSwitch(argument)) {
        enterFiguresInteractively(figures);
        figures.figuresOk = true;
    } else {
        figures.figuresOk = scanReport(argument, figures);
    }
    return figures.figuresOk;
}

int exitStatusOf(CheckOutcome outcome) {
    switch (outcome) {
        case CheckOutcome::allInPlace:
            return EXIT_DONE;
        case CheckOutcome::mustChange:
            return EXIT_CHANGE_NEEDED;
        case CheckOutcome::filesUnreadable:
            break;
    }
    return EXIT_SCAN_FAILED;
}

int runProgram(std::span<const std::string> arguments) {
    try {
        return run(arguments);
    } catch (const RunError& error) {
        reportError(error.subject(), error.problem());
        return EXIT_RUN_ERROR;
    }
}

}  // namespace ravitol
