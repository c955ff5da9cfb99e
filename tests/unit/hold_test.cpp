// When the console window is held open for Enter: only where a person is
// plainly looking at it, never for a scheduler, a service or a pipe.
#include "textio/hold.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ravitol {
namespace {

using platform::ConsoleFacts;

enum class Hold { waitsForEnter, endsAtOnce };

struct HoldCase {
    const char* name;
    ConsoleFacts facts;
    Hold expected;
};

// A console window Explorer opened for ravitol alone: a double click, or a
// report dropped onto the program.
constexpr ConsoleFacts DOUBLE_CLICK = {.processesOnConsole = 1,
                                       .inputIsConsole = true,
                                       .outputIsConsole = true,
                                       .hasWindow = true,
                                       .windowIsVisible = true,
                                       .stationIsInteractive = true};

// The double click with the given facts false.
template <typename... Fact>
ConsoleFacts doubleClickWithout(Fact... facts) {
    ConsoleFacts result = DOUBLE_CLICK;
    ((result.*facts = false), ...);
    return result;
}

class HoldDecision : public testing::TestWithParam<HoldCase> {};

TEST_P(HoldDecision, WaitsOnlyWhenAPersonIsPlainlyLooking) {
    const HoldCase& c = GetParam();
    EXPECT_EQ(holdsWindowOpen(c.facts) ? Hold::waitsForEnter : Hold::endsAtOnce, c.expected);
}

const HoldCase CASES[] = {
    {"double_click", DOUBLE_CLICK, Hold::waitsForEnter},
    {"output_redirected", doubleClickWithout(&ConsoleFacts::outputIsConsole), Hold::endsAtOnce},
    {"input_redirected", doubleClickWithout(&ConsoleFacts::inputIsConsole), Hold::endsAtOnce},
    // CREATE_NO_WINDOW: a console of its own, but no window.
    {"no_window", doubleClickWithout(&ConsoleFacts::hasWindow, &ConsoleFacts::windowIsVisible),
     Hold::endsAtOnce},
    // A scheduled task started hidden (SW_HIDE).
    {"hidden_window", doubleClickWithout(&ConsoleFacts::windowIsVisible), Hold::endsAtOnce},
    // A service: its window station is one nobody can see.
    {"service", doubleClickWithout(&ConsoleFacts::stationIsInteractive), Hold::endsAtOnce},
    // Started from cmd or PowerShell, which stay on the window.
    {"shared_console",
     {.processesOnConsole = 2,
      .inputIsConsole = true,
      .outputIsConsole = true,
      .hasWindow = true,
      .windowIsVisible = true,
      .stationIsInteractive = true},
     Hold::endsAtOnce},
    // No console at all, or a platform without console windows.
    {"no_console", ConsoleFacts{}, Hold::endsAtOnce},
};

INSTANTIATE_TEST_SUITE_P(Console, HoldDecision, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<HoldCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace ravitol
