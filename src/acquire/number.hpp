// The three rules by which a figure is read from text: a report line, a
// typed figure, and the answer at the DS prompt.
#pragma once

#include <cstdint>
#include <string_view>

namespace ravitol {

// The end of the word ("Bytes", "bytes") that follows a module's size.
inline constexpr std::string_view SIZE_WORD_END = "ytes";

// A report line: the first digit run of the line into target, commas, dots
// and the like skipped, ended only by a blank. False when the line has no
// digit or the number runs to the end of the line; `line` is left where the
// reading stopped.
bool takeNumber(std::string_view& line, std::uint32_t& target);

// A DS.NLM line of the report: the number just before the word ending in
// "ytes", by the rule of takeNumber. False when there is no such word, or no
// digit before it.
bool takeDsNumber(std::string_view line, std::uint32_t& target);

// A typed figure: the line's digits, wherever they stand, as one number.
std::uint32_t typedFigure(std::string_view line);

// The answer at the DS prompt: an optional "+", then decimal digits or "$",
// "0x", "0X" (hexadecimal), "%" (binary) or "&" (octal) and digits of that
// radix, at most 4294967295. Throws RunError naming the token otherwise.
std::uint32_t parseUnsignedToken(std::string_view token);

}  // namespace ravitol
