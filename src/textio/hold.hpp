// Whether the console window is held open for Enter at the end of a run:
// the decision alone, apart from the platform that gathers its facts.
#pragma once

#include "platform.hpp"

namespace ravitol {

// True only when a person is plainly looking at the window: ravitol is
// alone on its console, reads and writes that console, and the console has
// a visible window in an interactive window station.
bool holdsWindowOpen(const platform::ConsoleFacts& facts);

}  // namespace ravitol
