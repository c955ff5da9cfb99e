// A run's steps and what it came to, below both entry points: the console's
// main and the web module's exports call the same steps and map the same
// outcomes to exit statuses.
#pragma once

#include "acquire/acquire.hpp"
#include "check/check.hpp"
#include "diff/diff.hpp"
#include "figures/figures.hpp"
#include "textio/textio.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ravitol {

// What a run came to; exitStatus says what each ends with.
enum class Outcome {
    done,
    // The report, or a server file given to --check, could not be read or
    // lacked a figure; --check was given no file it could take; a row of the
    // table has a problem. What went wrong has been said.
    notRead,
    // --check found a recommended line that the server's files lack, hold
    // otherwise or override.
    changeNeeded,
    // A read or write that failed, a typed answer that was refused.
    cannotGoOn,
};

// The one place an outcome becomes an exit status.
int exitStatus(Outcome outcome);

// Runs one step. A failure the run cannot go on from (RunError) is reported
// as "ravitol: SUBJECT: PROBLEM" and is the outcome cannotGoOn; the error is
// kept in `stop` for a caller that shows it.
Outcome guarded(const std::function<Outcome()>& step, std::optional<RunError>& stop);
Outcome guarded(const std::function<Outcome()>& step);

// The switch of --diff, which names it in messages too.
inline constexpr std::string_view DIFF_SWITCH = "--diff";

// The command line's one argument for keyboard entry.
inline constexpr std::string_view KEYBOARD = "/i";

struct Acquired {
    Outcome outcome = Outcome::done;  // done, or notRead when the scan failed
    // A scan that failed for want of a figure: that figure's name, as the
    // scanner's message gives it ("user address space").
    std::string_view lackedFigure;
    // The input was no report at all; problem says what it was.
    bool notAReport = false;
    std::string problem;
};

// Fills the figures from an argument: "/i" (or "/I") for the keyboard,
// anything else the report's name, speaking as the voice says. Throws
// RunError for a run that cannot go on.
Acquired acquireFigures(const std::string& argument, MemoryFigures& figures,
                        ScanVoice voice = ScanVoice::console);

struct Advised {
    Acquired acquired;
    MemoryFigures figures;   // as acquired
    MemoryFigures settings;  // as the calculation leaves them
    // The output line the recommendations start at, counted from 0 at the
    // run's first.
    std::uint64_t recommendationsLine = 0;
};

// The steps of a run on one report or on the keyboard: the figures, their
// summary, the calculation and the recommendations printed from it.
Advised advise(const std::string& argument);

// The check as the page shows it: the figures from the argument, the
// settings worked out but not printed, and the named files read and
// compared with them.
struct Comparison {
    Outcome outcome = Outcome::done;
    // Where a comparison that could not be made stopped.
    enum class Stop { none, filesRefused, reportNotRead, filesNotRead, cannotGoOn };
    Stop stop = Stop::none;
    MemoryFigures settings;
    std::vector<CheckResult> results;
    // What the check could not see or be sure of, in the console's words.
    std::vector<std::string> notes;
};

Comparison compareServerFiles(const std::string& argument, std::span<const std::string> files);

// --check: the arguments after it, the report (or "/i") and the server's
// files. The advice, then the check section.
Outcome checkFiles(std::span<const std::string> arguments);

// The corrections of --diff, for the console and the page alike: the
// figures from the first argument (quietly: nothing on standard output),
// the settings worked out, and the named files corrected. The outcome is
// done when nothing is to change, changeNeeded when a file changes or
// something cannot be mended.
struct Corrected {
    Outcome outcome = Outcome::done;
    Correction correction;
};

Corrected correctFiles(std::span<const std::string> arguments);

// --diff: the arguments after it, as for --check. The unified diff on
// standard output, what cannot be mended on standard error.
Outcome diffFiles(std::span<const std::string> arguments);

// --table: a CSV row for each report the arguments name.
Outcome tabulate(std::span<const std::string> reports);

// arguments: the command line after the program name, as the console run
// takes it.
Outcome runCommandLine(std::span<const std::string> arguments);

}  // namespace ravitol
