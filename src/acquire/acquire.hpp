// Filling the five input figures: typed at the keyboard, or scanned from the
// server's segment statistics report.
#pragma once

#include "figures/figures.hpp"
#include "reader/reader.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ravitol {

// Reads the five figures from the report (the empty name: standard input),
// printing a progress line per figure. True only if all five were found.
// The report is read in blocks of the given size.
bool scanReport(const std::string& name, MemoryFigures& figures,
                std::size_t blockSize = REPORT_BLOCK_SIZE);

// A scan that is one of many (a row of a table) is quiet: it prints nothing,
// never asks for the DS footprint, and a read that fails ends only that
// scan. It says in its result what the console run would have said. A scan
// whose standard output is kept for something else (a diff) says only what
// went wrong, on standard error, and never asks for the DS footprint; a
// read that fails ends the run, as on the console.
enum class ScanVoice { console, quiet, errorsOnly };

// Prompts for the five figures in label order, on standard error for a run
// that speaks only of errors. Whatever is typed yields a number; only a
// read that fails, or input that holds a NUL byte, stops it, with RunError.
void enterFiguresInteractively(MemoryFigures& figures, ScanVoice voice = ScanVoice::console);

struct ScanResult {
    bool allFound = false;
    // Which figures were found, in the order of FIGURE_LABELS.
    std::array<bool, FIGURE_LABELS.size()> found{};
    // Why the scan failed, in the words of the console's message after
    // "ravitol: " and the report's name.
    std::string problem;
    // When the scan failed for want of a figure: that figure's name, as
    // the message gives it ("user address space").
    std::string_view lackedFigure;
    // The scan found none of the report's lines: the input is empty, not
    // text, or text of another kind. The problem says which.
    bool notAReport = false;
};

ScanResult scanReport(const std::string& name, MemoryFigures& figures, ScanVoice voice,
                      std::size_t blockSize = REPORT_BLOCK_SIZE);

}  // namespace ravitol
