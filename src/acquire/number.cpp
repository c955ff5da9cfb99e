// The number rules, side by side. Each is a kept quirk of where its text
// comes from, and each differs from the others for a reason:
// - a report line is read as the server wrote it, so the rule the report
//   format always had stands: the first digit run, separators skipped, a
//   blank after it, too large held at the maximum;
// - a typed figure is an administrator's entry that is never refused nor
//   asked again, so every digit of the line counts and nothing else does;
// - the DS answer is the console's formatted numeric read, with its radix
//   prefixes, and the administrator is there to type it again, so a bad or
//   too large answer is refused rather than guessed at.
#include "number.hpp"

#include "textio/textio.hpp"

#include <string>

namespace ravitol {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Figures hold at 4294967295 rather than wrapping: a wrapped figure would
// describe a far smaller server and the advice would be plainly wrong.
std::uint32_t appendDigit(std::uint32_t value, char digit) {
    std::uint64_t next = std::uint64_t{value} * 10 + static_cast<std::uint64_t>(digit - '0');
    return next > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(next);
}

}  // namespace

bool takeNumber(std::string_view& line, std::uint32_t& target) {
    while (!line.empty() && !isDigit(line.front())) {
        line.remove_prefix(1);
    }
    if (line.empty()) {
        return false;
    }
    target = static_cast<std::uint32_t>(line.front() - '0');
    for (;;) {
        line.remove_prefix(1);
        if (line.empty()) {
            // Only a number followed by a blank counts: one that ends its
            // line does not, however short the line. A kept quirk of the
            // report format (README, Known limits).
            return false;
        }
        char c = line.front();
        // Only a blank ends a number, so thousands separators and even a
        // tab are passed over.
        if (c == ' ') {
            return true;
        }
        if (isDigit(c)) {
            target = appendDigit(target, c);
        }
    }
}

// The module's size is the number written just before the word ending in
// "ytes" ("Bytes", "bytes"), not the first number of the line. The search
// for "ytes" ends at a NUL byte while the key is looked for in the whole
// line: a kept quirk (README, Known limits), so that a report gives the same
// figure it always gave.
bool takeDsNumber(std::string_view line, std::uint32_t& target) {
    std::size_t y = line.find(SIZE_WORD_END);
    if (y == std::string_view::npos || line.substr(0, y).find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = y;  // one past the character looked at
    while (start > 0 && !isDigit(line[start - 1])) {
        --start;
    }
    if (start == 0) {
        return false;
    }
    while (start > 0 && (isDigit(line[start - 1]) || line[start - 1] == ',')) {
        --start;
    }
    // The run may begin with commas; the number rule skips them and takes
    // the digits that follow.
    std::string_view run = line.substr(start);
    return takeNumber(run, target);
}

std::uint32_t typedFigure(std::string_view line) {
    // "1,048,576 bytes" is 1048576.
    std::uint32_t value = 0;
    for (char c : line) {
        if (isDigit(c)) {
            value = appendDigit(value, c);
        }
    }
    return value;
}

std::uint32_t parseUnsignedToken(std::string_view token) {
    std::string_view digits = token;
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
    }
    unsigned radix = 10;
    if (digits.starts_with('$')) {
        radix = 16;
        digits.remove_prefix(1);
    } else if (digits.starts_with("0x") || digits.starts_with("0X")) {
        radix = 16;
        digits.remove_prefix(2);
    } else if (digits.starts_with('%')) {
        radix = 2;
        digits.remove_prefix(1);
    } else if (digits.starts_with('&')) {
        radix = 8;
        digits.remove_prefix(1);
    }
    // A refused answer is shown as names are: a control character
    // becomes '?'.
    const std::string shown = shownText(token);
    const std::string subject = "\"" + shown + "\"";
    if (digits.empty()) {
        throw RunError(subject, "invalid number");
    }
    std::uint64_t value = 0;
    for (char c : digits) {
        unsigned digit = radix;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        }
        if (digit >= radix) {
            throw RunError(subject, "invalid number");
        }
        value = value * radix + digit;
        if (value > UINT32_MAX) {
            throw RunError(subject, "larger than 4294967295");
        }
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace ravitol
