// What the administrator reads: the summary of the figures and the settings
// to apply.
#pragma once

#include "figures/figures.hpp"

#include <cstdint>
#include <string>

namespace ravitol {

// The usage text, for a run without arguments.
void printUsage();

// The usage text and the switches that the usage text leaves out, for a run
// that asks for help.
void printHelp();

// "ravitol" and the version of this build.
void printVersion();

// Prints the five input figures under their labels, as acquired.
void showFigures(const MemoryFigures& figures);

// n grouped in thousands ("1,048,576"), right-aligned in 14 characters.
std::string formatGrouped(std::uint32_t n);

// False on a machine of 2 GB or less, where no tuning is recommended.
bool tuningRecommended(const MemoryFigures& figures);

// Prints the settings to apply, or, on a machine of 2 GB or less, that no
// tuning is recommended.
void printRecommendations(const MemoryFigures& figures);

}  // namespace ravitol
