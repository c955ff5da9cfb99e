// What the administrator reads: the summary of the figures and the settings
// to apply.
#pragma once

#include "advice/advice.hpp"
#include "figures/figures.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ravitol {

// Prints the five input figures under their labels, as acquired.
void showFigures(const MemoryFigures& figures);

// n grouped in thousands ("1,048,576"), right-aligned in 14 characters.
std::string formatGrouped(std::uint32_t n);

// The most memory a server may have and still be left untuned.
inline constexpr std::uint32_t NO_TUNING_AT_MOST = 2 * GB;
// Below this user address space the advice warns about Java applications.
inline constexpr std::uint32_t SMALL_UAS = 512 * MB;

// Whether the settings are worth applying: false for a machine of 2 GB or
// less.
bool recommendsTuning(const MemoryFigures& figures);

// The lines of one block as the recommendations print them (the server
// option: the option alone), from the calculated settings; none when no
// tuning is recommended.
std::vector<std::string> copyBlock(const MemoryFigures& settings, CopyBlock block);

// Where a copied text stands in the recommendations as printed: its line,
// counted from 0 at the first line printRecommendations prints, and its
// first column and length in bytes.
struct CopyPlace {
    CopyBlock block = CopyBlock::none;
    std::size_t line = 0;
    std::size_t column = 0;
    std::size_t length = 0;
};

// The places of every copied text, in the order printed; none when no
// tuning is recommended.
std::vector<CopyPlace> copyPlaces(const MemoryFigures& settings);

// The copied text of the recommendation line that gives the figure, as
// printed: "cache=100663296" for the DS cache (dsFootprint).
std::string recommendationFor(const MemoryFigures& settings, std::uint32_t MemoryFigures::*figure);

// Prints the settings to apply, or, on a machine of 2 GB or less, that no
// tuning is recommended.
void printRecommendations(const MemoryFigures& figures);

}  // namespace ravitol
