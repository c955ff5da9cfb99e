// Standard output, where the program's own texts go, and standard error,
// where its diagnostics go.
#include "platform.hpp"
#include "textio.hpp"

#include <charconv>
#include <iterator>

namespace ravitol {

namespace {

constexpr std::string_view PRESS_ENTER = "Press Enter to close this window.";

}  // namespace

void reportError(std::string_view subject, std::string_view problem) {
    std::string line = "ravitol: ";
    line.append(subject).append(": ").append(problem).append(platform::errorLineEnd());
    // Nothing is left to tell the user that standard error failed.
    std::string ignored;
    platform::writeAll(platform::Stream::error, line, ignored);
}

void ConsoleWriter::write(std::string_view text) { line_.append(text); }

void ConsoleWriter::writeUnsigned(std::uint32_t n) {
    char digits[10];
    auto result = std::to_chars(std::begin(digits), std::end(digits), n);
    write(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

void ConsoleWriter::writeLine(std::string_view text) {
    line_.append(text).append("\r\n");
    flush();
}

void ConsoleWriter::flush() {
    const std::string line = std::move(line_);
    line_.clear();
    std::string why;
    if (!line.empty() && !platform::writeAll(platform::Stream::output, line, why)) {
        throw RunError("standard output", "cannot write: " + why);
    }
}

void ConsoleWriter::prompt(std::string_view text) {
    write(text);
    flush();
    if (platform::isTerminal(platform::Stream::input) &&
        !platform::isTerminal(platform::Stream::output)) {
        std::string ignored;
        platform::writeAll(platform::Stream::error, text, ignored);
    }
}

ConsoleWriter& console() {
    static ConsoleWriter writer;
    return writer;
}

bool ownsConsoleWindow(std::size_t processesOnConsole) { return processesOnConsole == 1; }

void holdOwnWindowOpen() {
    if (ownsConsoleWindow(platform::processesOnConsole())) {
        platform::waitForEnterAtConsole(PRESS_ENTER);
    }
}

}  // namespace ravitol
