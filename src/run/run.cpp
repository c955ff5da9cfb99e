// The steps of a run and the one place where exit statuses are decided.
#include "run.hpp"

#include "acquire/acquire.hpp"
#include "calc/calc.hpp"
#include "report/report.hpp"
#include "table/table.hpp"

namespace ravitol {

namespace {

// A run that cannot go on (a read or write that fails, a bad number at the
// DS prompt) has always ended with 217, and scripts test for it.
constexpr int EXIT_DONE = 0;
constexpr int EXIT_NOT_READ = 1;
constexpr int EXIT_CHANGE_NEEDED = 3;
constexpr int EXIT_CANNOT_GO_ON = 217;

bool isKeyboardSwitch(std::string_view argument) { return argument == "/i" || argument == "/I"; }

// Only filesUnreadable breaks out of the switch; it, and any value the cases do not list, ends as
// notRead. The switch has no default, so a new CheckOutcome that goes unlisted falls through to
// notRead.
Outcome outcomeOf(CheckOutcome outcome) {
    switch (outcome) {
        case CheckOutcome::allInPlace:
            return Outcome::done;
        case CheckOutcome::mustChange:
            return Outcome::changeNeeded;
        case CheckOutcome::filesUnreadable:
            break;
    }
    return Outcome::notRead;
}

}  // namespace

// done ends with 0, changeNeeded with 3, cannotGoOn with 217, and notRead, like any value the
// cases do not list, with 1.
int exitStatus(Outcome outcome) {
    switch (outcome) {
        case Outcome::done:
            return EXIT_DONE;
        case Outcome::changeNeeded:
            return EXIT_CHANGE_NEEDED;
        case Outcome::cannotGoOn:
            return EXIT_CANNOT_GO_ON;
        case Outcome::notRead:
            break;
    }
    return EXIT_NOT_READ;
}

// Only RunError is caught; any other exception leaves through the caller. The error is reported
// before it is stored, and stop is written only when the step throws.
Outcome guarded(const std::function<Outcome()>& step, std::optional<RunError>& stop) {
    try {
        return step();
    } catch (const RunError& error) {
        reportError(error.subject(), error.problem());
        stop = error;
        return Outcome::cannotGoOn;
    }
}

// For callers that need only the outcome: the error is reported and then dropped with the local
// optional.
Outcome guarded(const std::function<Outcome()>& step) {
    std::optional<RunError> stop;
    return guarded(step, stop);
}

// Only "/i" and "/I" select keyboard entry; "-i", "i" and "/i " are file
// names.
Acquired acquireFigures(const std::string& argument, MemoryFigures& figures, ScanVoice voice) {
    // Keyboard entry returns a default Acquired, whose outcome is done; a refused answer leaves by
    // RunError before figuresOk is set.
    if (isKeyboardSwitch(argument)) {
        enterFiguresInteractively(figures, voice);
        figures.figuresOk = true;
        return {};
    }
    // figuresOk follows allFound, so a scan that lacked a figure leaves it false.
    const ScanResult scan = scanReport(argument, figures, voice);
    figures.figuresOk = scan.allFound;
    // The scanner has said what went wrong; a script must not take the run
    // for a success.
    return {.outcome = scan.allFound ? Outcome::done : Outcome::notRead,
            .lackedFigure = scan.lackedFigure,
            .notAReport = scan.notAReport,
            .problem = scan.problem};
}

Advised advise(const std::string& argument) {
    Advised advised;
    // Taken before acquisition, so prompts and scanner messages count too: with a scan that prints
    // nothing, showFigures writes three lines plus one per label, and with five labels
    // recommendationsLine is 8.
    const std::uint64_t firstLine = console().linesWritten();
    advised.acquired = acquireFigures(argument, advised.figures);
    if (advised.acquired.outcome == Outcome::done) {
        // The copy keeps figures as acquired while settings is worked on; showFigures runs before
        // calculateSettings, so the summary shows the acquired values.
        advised.settings = advised.figures;
        showFigures(advised.settings);
        calculateSettings(advised.settings);
        advised.recommendationsLine = console().linesWritten() - firstLine;
        printRecommendations(advised.settings);
    }
    return advised;
}

Comparison compareServerFiles(const std::string& argument, std::span<const std::string> files) {
    Comparison comparison;
    // Records where the comparison stopped and returns the outcome, so the guarded step can end
    // with it in one return.
    const auto stopAt = [&comparison](Comparison::Stop stop, Outcome outcome) {
        comparison.stop = stop;
        return comparison.outcome = outcome;
    };
    // The report argument goes first, so takeServerFiles sees the same arguments as --check's.
    std::vector<std::string> arguments{argument};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const std::optional<std::vector<ServerFile>> serverFiles = takeServerFiles(arguments);
    if (!serverFiles) {
        stopAt(Comparison::Stop::filesRefused, Outcome::notRead);
        return comparison;
    }
    const Outcome outcome = guarded([&] {
        if (acquireFigures(argument, comparison.settings).outcome != Outcome::done) {
            return stopAt(Comparison::Stop::reportNotRead, Outcome::notRead);
        }
        calculateSettings(comparison.settings);
        const std::optional<std::vector<FileFindings>> findings = readServerFiles(*serverFiles);
        if (!findings) {
            return stopAt(Comparison::Stop::filesNotRead, outcomeOf(CheckOutcome::filesUnreadable));
        }
        comparison.results = compareWithAdvice(comparison.settings, *findings);
        comparison.notes = checkNotes(comparison.settings, *findings);
        return comparison.outcome =
                   outcomeOf(allInPlace(comparison.results) ? CheckOutcome::allInPlace
                                                            : CheckOutcome::mustChange);
    });
    // A thrown RunError skips every stopAt in the step, so the stop is set here.
    if (outcome == Outcome::cannotGoOn) {
        stopAt(Comparison::Stop::cannotGoOn, outcome);
    }
    return comparison;
}

Outcome checkFiles(std::span<const std::string> arguments) {
    // The files are taken before advise runs, so a refused list prints no advice; arguments[0] is
    // read only after the list was accepted.
    const std::optional<std::vector<ServerFile>> serverFiles = takeServerFiles(arguments);
    if (!serverFiles) {
        return Outcome::notRead;
    }
    const Advised advised = advise(arguments[0]);
    if (advised.acquired.outcome != Outcome::done) {
        return advised.acquired.outcome;
    }
    return outcomeOf(checkServerFiles(advised.settings, *serverFiles));
}

Corrected correctFiles(std::span<const std::string> arguments) {
    Corrected corrected;
    const std::optional<std::vector<ServerFile>> serverFiles =
        takeServerFiles(arguments, DIFF_SWITCH);
    if (!serverFiles) {
        corrected.outcome = Outcome::notRead;
        return corrected;
    }
    MemoryFigures settings;
    // errorsOnly keeps standard output for the diff alone.
    const Acquired acquired = acquireFigures(arguments[0], settings, ScanVoice::errorsOnly);
    if (acquired.outcome != Outcome::done) {
        corrected.outcome = acquired.outcome;
        return corrected;
    }
    calculateSettings(settings);
    std::optional<Correction> correction = correctServerFiles(settings, *serverFiles);
    if (!correction) {
        corrected.outcome = outcomeOf(CheckOutcome::filesUnreadable);
        return corrected;
    }
    corrected.correction = std::move(*correction);
    // A change is needed when a file changes or something cannot be mended: no changed file but
    // one unmendable line still gives changeNeeded, exit status 3.
    const bool nothingToChange =
        corrected.correction.files.empty() && corrected.correction.unmendable.empty();
    corrected.outcome =
        outcomeOf(nothingToChange ? CheckOutcome::allInPlace : CheckOutcome::mustChange);
    return corrected;
}

Outcome diffFiles(std::span<const std::string> arguments) {
    const Corrected corrected = correctFiles(arguments);
    // The diff is bytes for patch, each file's lines with their own line
    // ends, not lines of the program's own.
    console().write(corrected.correction.diff);
    // The diff is pushed out before the unmendable lines are reported on standard error.
    console().flush();
    for (const Unmendable& unmendable : corrected.correction.unmendable) {
        reportError(unmendable.subject, unmendable.problem);
    }
    return corrected.outcome;
}

Outcome tabulate(std::span<const std::string> reports) {
    // A single row with a problem makes the whole table notRead, exit status 1, though every other
    // row was still written.
    return writeTable(reports) == TableOutcome::everyRowAdvised ? Outcome::done : Outcome::notRead;
}

}  // namespace ravitol
