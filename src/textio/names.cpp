// The command line and file names: as the platform passes them, how many
// characters they hold, and how the console can show them.
#include "platform.hpp"
#include "textio.hpp"

#include <algorithm>

namespace ravitol {

namespace {

// A character read from UTF-8; length 0 where the bytes are not UTF-8.
struct Utf8Character {
    std::size_t length = 0;
    char32_t code = 0;
};

Utf8Character characterAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return {.length = 1, .code = lead};
    }
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || at + length > text.size()) {
        return {};
    }
    char32_t code = lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return {};
        }
        code = code << 6 | (next & 0x3Fu);
    }
    // An overlong form, a surrogate or a code beyond Unicode is not UTF-8.
    constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < SMALLEST[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {};
    }
    return {.length = length, .code = code};
}

bool isUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = characterAt(text, at).length;
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

// Controls a terminal may obey although they sit above ASCII: the C1 set
// (CSI, U+009B, starts an escape as ESC [ does) and the bidirectional
// overrides and isolates, which make a name read as another.
bool isHiddenControl(char32_t code) {
    return (code >= 0x80 && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

char foldedCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether a name matches a pattern of '*' (any run) and '?' (any one
// character, or byte of a name not in UTF-8), without regard to ASCII case.
bool matchesPattern(std::string_view name, std::string_view pattern) {
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t resumeAt = 0;
    const auto step = [&](std::size_t at) {
        const std::size_t length = characterAt(name, at).length;
        return length == 0 ? 1 : length;
    };
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += step(n);
        } else if (p < pattern.size() && foldedCase(pattern[p]) == foldedCase(name[n])) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            resumeAt += step(resumeAt);
            n = resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

std::string_view lastPart(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/:");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return platform::arguments(argc, argv);
}

bool fileExists(const std::string& name) { return platform::exists(name); }

bool isFolder(const std::string& name) { return platform::isFolder(name); }

bool listFolder(const std::string& folder, std::vector<std::string>& files, std::string& why) {
    return platform::listFolder(folder, files, why);
}

bool expandWildcards(const std::string& argument, std::vector<std::string>& names) {
    if (!platform::expandsWildcards()) {
        return false;
    }
    if (argument.find_first_of("*?") == std::string::npos) {
        return false;
    }
    names = platform::matchWildcards(argument);
    // Windows matches a pattern against a file's short 8.3 name too, so
    // "*.txt" would take "notes.txtold" (NOTES~1.TXT); only the long name
    // counts.
    std::erase_if(names, [&](const std::string& name) {
        return !matchesPattern(lastPart(name), lastPart(argument));
    });
    std::sort(names.begin(), names.end());
    return true;
}

std::string shownText(std::string_view text, OtherBytes otherBytes) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Character character = characterAt(text, at);
        if (character.length == 0) {
            // A byte of another encoding is kept for a console that may
            // show it, but a raw C1 byte is a control to an 8-bit terminal.
            const auto byte = static_cast<unsigned char>(text[at]);
            const bool marked = otherBytes == OtherBytes::marked || (byte >= 0x80 && byte <= 0x9F);
            shown += marked ? '?' : text[at];
            ++at;
            continue;
        }
        if (character.code < 32 || character.code == 127 || isHiddenControl(character.code)) {
            shown += '?';
        } else {
            shown.append(text.substr(at, character.length));
        }
        at += character.length;
    }
    return shown;
}

std::string nameForConsole(std::string_view name) {
    // The code page may give a character a control's byte (code page 437
    // writes U+263A as 0x01), so the controls are looked for once more.
    std::string shown = platform::toConsoleCodePage(shownText(name));
    for (char& c : shown) {
        auto code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127) {
            c = '?';
        }
    }
    return shown;
}

std::string firstCharacters(std::string_view name, std::size_t count) {
    // Bytes that are not UTF-8 are a name in some other encoding, whose
    // characters cannot be told apart: they count one a byte.
    if (!isUtf8(name)) {
        return std::string(name.substr(0, count));
    }
    std::size_t end = 0;
    for (std::size_t seen = 0; seen < count && end < name.size(); ++seen) {
        end += characterAt(name, end).length;
    }
    return std::string(name.substr(0, end));
}

}  // namespace ravitol
