// Standard output, where the program's own texts go, and standard error,
// where its diagnostics go.
#include "hold.hpp"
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
    ++lines_;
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
    // Through a pipe the prompt reaches whatever the next program shows
    // (`ravitol /i | tee advice.txt`); shown on standard error too, it
    // would stand there twice.
    if (platform::isTerminal(platform::Stream::input) &&
        !platform::isTerminal(platform::Stream::output) &&
        !platform::isPipe(platform::Stream::output)) {
        std::string ignored;
        platform::writeAll(platform::Stream::error, text, ignored);
    }
}

void promptOnStandardError(std::string_view text) {
    std::string ignored;
    platform::writeAll(platform::Stream::error, text, ignored);
}

ConsoleWriter& console() {
    static ConsoleWriter writer;
    return writer;
}

// When standard output is a terminal too, its own lines show how far the run
// is, and a status line would be left in the middle of them.
StatusLine::StatusLine()
    : terminal_(platform::isTerminal(platform::Stream::error) &&
                !platform::isTerminal(platform::Stream::output)) {}

StatusLine::~StatusLine() { clear(); }

void StatusLine::show(std::string_view text) {
    if (!terminal_) {
        return;
    }
    // Blanks cover what is left of a longer line before it.
    std::string line = "\r";
    line += text;
    if (text.size() < width_) {
        line.append(width_ - text.size(), ' ');
        line.append("\r").append(text);
    }
    width_ = text.size();
    std::string ignored;
    platform::writeAll(platform::Stream::error, line, ignored);
}

void StatusLine::clear() {
    if (width_ == 0) {
        return;
    }
    std::string line = "\r";
    line.append(width_, ' ').append("\r");
    width_ = 0;
    std::string ignored;
    platform::writeAll(platform::Stream::error, line, ignored);
}

bool holdsWindowOpen(const platform::ConsoleFacts& facts) {
    // Being alone on the console is not enough: a scheduler, a service or a
    // program started with CREATE_NO_WINDOW also gets a console of its own,
    // and nobody would ever press Enter there. Explorer never redirects the
    // standard streams, so a redirected one means a program is in charge.
    return facts.processesOnConsole == 1 && facts.inputIsConsole && facts.outputIsConsole &&
           facts.hasWindow && facts.windowIsVisible && facts.stationIsInteractive;
}

void holdOwnWindowOpen() {
    if (holdsWindowOpen(platform::consoleFacts())) {
        platform::waitForEnterAtConsole(PRESS_ENTER);
    }
}

}  // namespace ravitol
