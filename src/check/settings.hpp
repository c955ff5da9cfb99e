// What the check adds to the table of the recommended settings: which file a
// file's lines are matched against, and when a value as written is the one
// recommended.
#pragma once

#include "advice/advice.hpp"

#include <string_view>

namespace ravitol::check {

// autoexec.ncf holds the SET commands of startup.ncf, run after it.
constexpr FileKind settingsFileOf(FileKind kind) {
    return kind == FileKind::autoexecNcf ? FileKind::startupNcf : kind;
}

// Whether a value as written is the recommended one: the same number,
// leading zeros aside, or the same word without regard to case.
bool sameValue(ValueRule rule, std::string_view found, std::string_view recommended);

}  // namespace ravitol::check
