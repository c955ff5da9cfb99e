// The keyboard's line rules: what a typed line and the token typed at the DS
// prompt are.
#include "keyboard.hpp"

#include "reader.hpp"
#include "search.hpp"
#include "textio/textio.hpp"

namespace ravitol {

namespace {

// A kept quirk (README, Known limits): the console took 254 characters of a
// typed line, one fewer than a report line holds, and a figure typed beyond
// them never counted.
constexpr std::size_t KEYBOARD_LINE_MAX = 254;
constexpr std::size_t TOKEN_MAX = 255;

// Typed text never holds a NUL byte, while UTF-16 without its byte-order
// mark holds one beside every ASCII character. Read as bytes it would give
// figures nobody typed, so the keyboard refuses it.
constexpr std::string_view NUL_REFUSED =
    "holds a NUL byte: not typed text (UTF-16 without a byte-order mark?)";

[[noreturn]] void refuseNul(const ByteSource& s) { throw RunError(s.name(), NUL_REFUSED); }

// The next byte, left unread; a NUL ends the run.
char nextTyped(const ByteSource& s) {
    const char c = s.next();
    if (c == '\0') {
        refuseNul(s);
    }
    return c;
}

// Blanks, tabs, line ends and the other control characters.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

bool KeyboardReader::atEnd() {
    source_.resolvePendingLf();
    return !source_.available();
}

std::string_view KeyboardReader::readLine() {
    line_.clear();
    ByteSource& s = source_;
    s.resolvePendingLf();
    while (s.available()) {
        const char c = nextTyped(s);
        if (isLineEnd(c)) {
            s.consumeLineEnd();
            break;
        }
        s.skip();
        if (c != CTRL_Z && line_.size() < KEYBOARD_LINE_MAX) {
            line_ += c;
        }
    }
    return line_;
}

std::string_view KeyboardReader::readToken() {
    ByteSource& s = source_;
    s.resolvePendingLf();
    // The blanks before the number are skipped across as many lines as it
    // takes.
    for (;;) {
        if (!s.available()) {
            throw RunError(s.name(), "ended before a number was given");
        }
        const char c = nextTyped(s);
        if (!isBlank(c)) {
            break;
        }
        s.skip();
    }
    line_.clear();
    while (line_.size() < TOKEN_MAX && s.available()) {
        const char c = nextTyped(s);
        if (isBlank(c) && c != CTRL_Z) {
            break;
        }
        s.skip();
        if (c != CTRL_Z) {
            line_ += c;
        }
    }
    skipRestOfLine();
    return line_;
}

// Drops the rest of a typed line and its line end; a Ctrl-Z there is an
// ordinary character.
void KeyboardReader::skipRestOfLine() {
    ByteSource& s = source_;
    while (s.available()) {
        const std::string_view unread = s.unread();
        const char* first = unread.data();
        const char* last = first + unread.size();
        const char* lineEnd = findLineEnd(first, last);
        if (findByte(first, lineEnd, '\0') != lineEnd) {
            refuseNul(s);
        }
        s.moveTo(lineEnd);
        if (lineEnd < last) {
            s.consumeLineEnd();
            return;
        }
    }
}

namespace {

KeyboardReader& keyboard() {
    static KeyboardReader reader(standardInputSource());
    return reader;
}

}  // namespace

std::string_view readTypedLine() { return keyboard().readLine(); }

std::string_view readTypedToken() { return keyboard().readToken(); }

}  // namespace ravitol
