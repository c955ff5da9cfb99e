// The run sequence: command line, acquisition, summary, calculation and
// recommendations, and the exit status of the run.
#pragma once

#include "check/check.hpp"
#include "figures/figures.hpp"

#include <span>
#include <string>

namespace ravitol {

// The exit statuses a run ends with. A run that cannot go on (a read or
// write that fails, a bad number at the DS prompt) has always ended with
// 217, and scripts test for it.
inline constexpr int EXIT_DONE = 0;
// The report, or a server file given to --check, could not be read.
inline constexpr int EXIT_SCAN_FAILED = 1;
// --check found a recommended line that the server's files lack, hold
// otherwise or override.
inline constexpr int EXIT_CHANGE_NEEDED = 3;
inline constexpr int EXIT_RUN_ERROR = 217;

// The step that fills the figures from the command line's first argument:
// "/i" (or "/I") for the keyboard, anything else the report's name. Sets
// and returns figures.figuresOk; the scanner has said what went wrong.
// Throws RunError for a run that cannot go on.
bool acquireFigures(const std::string& argument, MemoryFigures& figures);

// The exit status of a --check run whose report was read.
int exitStatusOf(CheckOutcome outcome);

// The steps after acquisition: the summary of the figures as acquired, the
// calculation, which turns figures into the settings, and the
// recommendations printed from them.
void adviseFrom(MemoryFigures& figures);

// arguments: the command line after the program name. Returns the exit status.
int runProgram(std::span<const std::string> arguments);

}  // namespace ravitol
