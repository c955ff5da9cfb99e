// The number typed at the DS prompt, in any of the radix forms an
// administrator may use.
#include "textio.hpp"

namespace ravitol {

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
    // A refused answer is shown as names are: a control character or a byte
    // the terminal might take for one becomes '?'.
    std::string shown(token);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) >= 0x7F) {
            c = '?';
        }
    }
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
        // Unlike a figure in the report, a typed answer that does not fit
        // is refused: the administrator is there to type it again.
        value = value * radix + digit;
        if (value > UINT32_MAX) {
            throw RunError(subject, "larger than 4294967295");
        }
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace ravitol
