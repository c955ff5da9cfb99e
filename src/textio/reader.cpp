// The line reader. Input is read in blocks into a buffer and lines are cut
// from the buffer by the report's or the keyboard's rules. A report is
// searched for its key lines at memchr's speed, and no stretch of it is
// searched twice for the same thing, whatever the shape of its lines.
#include "platform.hpp"
#include "textio.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace ravitol {

namespace {

constexpr char CTRL_Z = '\x1A';
constexpr std::size_t REPORT_LINE_MAX = 255;
constexpr std::size_t KEYBOARD_LINE_MAX = 254;
constexpr std::size_t TOKEN_MAX = 255;
constexpr std::uint64_t NOWHERE = UINT64_MAX;

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// The first c in [first, last), or last.
const char* findByte(const char* first, const char* last, char c) {
    const void* found = std::memchr(first, c, static_cast<std::size_t>(last - first));
    return found != nullptr ? static_cast<const char*>(found) : last;
}

// The first CR or LF in [first, last), or last.
const char* findLineEnd(const char* first, const char* last) {
    return findByte(first, findByte(first, last, '\r'), '\n');
}

// Just after the last CR or LF in [first, last), or first. Eight bytes a
// step: the stretch is a whole line, and there is no reverse memchr.
const char* afterLastLineEnd(const char* first, const char* last) {
    constexpr std::uint64_t ONES = 0x0101010101010101;
    constexpr std::uint64_t HIGHS = 0x8080808080808080;
    auto holdsZeroByte = [](std::uint64_t word) { return ((word - ONES) & ~word & HIGHS) != 0; };
    while (last - first >= 8) {
        std::uint64_t word;
        std::memcpy(&word, last - 8, sizeof word);
        if (holdsZeroByte(word ^ (ONES * '\r')) || holdsZeroByte(word ^ (ONES * '\n'))) {
            break;
        }
        last -= 8;
    }
    while (last > first && !isLineEnd(last[-1])) {
        --last;
    }
    return last;
}

// What the first bytes of an input say about how its characters are written.
enum class Encoding { undecided, singleByte, utf16le, utf16be };

// Whether the bytes seen so far could still be the start of a byte-order mark.
bool mayBeByteOrderMark(std::string_view head) {
    switch (head.size()) {
        case 0:
            return true;
        case 1:
            return head == "\xFF" || head == "\xFE" || head == "\xEF";
        case 2:
            return head == "\xEF\xBB";
        default:
            return false;
    }
}

}  // namespace

struct ByteSource;

// Where a needle next occurs in an input, remembered between questions: no
// occurrence starts between the last point asked about and searchedTo_, and
// when found_ one starts at searchedTo_. As the reader only moves forward,
// every byte is searched at most once for each needle. Offsets count from
// the start of the input, so they survive the buffer being refilled.
class Finder {
public:
    explicit Finder(std::string_view needle) : needle_(needle) {}

    // The first occurrence at or after `from` that lies wholly in the
    // buffer, or NOWHERE.
    std::uint64_t next(const ByteSource& source, std::uint64_t from);

private:
    const char* search(const char* first, const char* last, std::uint64_t block);
    void chooseAnchor(const char* first, const char* last);

    std::string_view needle_;
    std::uint64_t searchedTo_ = 0;
    bool found_ = false;
    // A key is found by running memchr for one of its bytes, the anchor, and
    // comparing the rest where it stops. The anchor is the key's rarest byte
    // in a sample of each new block; a block where even that byte is
    // everywhere gets a second choice from all of its bytes.
    std::size_t anchor_ = 0;
    std::uint64_t anchorBlock_ = NOWHERE;
    bool choseFromWholeBlock_ = false;
};

// The bytes of one input, read ahead in blocks. Standard input has one for
// the whole run, so that a report read from it and the keyboard share what
// has been read ahead.
struct ByteSource {
    ByteSource(platform::Handle from, std::string displayName, std::size_t blockSize)
        : handle(from), name(std::move(displayName)), buffer(std::max<std::size_t>(blockSize, 1)) {}

    platform::Handle handle;
    std::string name;
    std::vector<char> buffer;
    std::size_t pos = 0;
    std::size_t end = 0;
    std::uint64_t base = 0;   // the input offset of buffer[0]
    std::uint64_t block = 0;  // counts the refills
    bool eof = false;
    // A CR ended the last line; an LF right after it belongs to that line
    // end. Looked at only when the next byte is needed, so that a CR typed
    // at a terminal never waits for another keystroke.
    bool pendingLf = false;
    Encoding encoding = Encoding::undecided;
    std::string undecoded;  // bytes read but not yet in the buffer
    bool afterHighSurrogate = false;
    Finder cr{"\r"};
    Finder lf{"\n"};
    Finder ctrlZ{std::string_view(&CTRL_Z, 1)};

    char* data() { return buffer.data(); }
    const char* data() const { return buffer.data(); }
    std::size_t capacity() const { return buffer.size(); }
    std::uint64_t offset() const { return base + pos; }

    // Reads more bytes behind the unread ones. False when none were added:
    // the input has ended, or the buffer is full of unread bytes.
    bool fill() {
        if (eof) {
            return false;
        }
        if (pos == end) {
            base += end;
            pos = end = 0;
        } else if (end == capacity()) {
            if (pos == 0) {
                return false;
            }
            std::memmove(data(), data() + pos, end - pos);
            base += pos;
            end -= pos;
            pos = 0;
        }
        ++block;
        for (;;) {
            std::size_t added = decode(data() + end, capacity() - end);
            if (added > 0) {
                end += added;
                return true;
            }
            if (eof) {
                return false;
            }
        }
    }

    bool available() { return pos < end || fill(); }

    void resolvePendingLf() {
        if (pendingLf) {
            pendingLf = false;
            if (available() && data()[pos] == '\n') {
                ++pos;
            }
        }
    }

    // Called with a CR or LF as the next byte.
    void consumeLineEnd() { pendingLf = data()[pos++] == '\r'; }

    enum class CtrlZ { endsInput, isOrdinary };

    // Drops the rest of the current line and its line end. Under the
    // report's rules a Ctrl-Z stops the skipping and stays unread, so the
    // input ends there.
    void skipRestOfLine(CtrlZ ctrlZRule) {
        while (available()) {
            std::uint64_t from = offset();
            std::uint64_t stop = std::min(cr.next(*this, from), lf.next(*this, from));
            if (ctrlZRule == CtrlZ::endsInput) {
                stop = std::min(stop, ctrlZ.next(*this, from));
            }
            if (stop == NOWHERE) {
                pos = end;
                continue;
            }
            pos = static_cast<std::size_t>(stop - base);
            if (data()[pos] != CTRL_Z) {
                consumeLineEnd();
            }
            return;
        }
    }

private:
    std::size_t readRaw(char* into, std::size_t size) {
        std::string why;
        std::ptrdiff_t count = platform::readSome(handle, into, size, why);
        if (count < 0) {
            throw RunError(name, "cannot read: " + why);
        }
        if (count == 0) {
            eof = true;
        }
        return static_cast<std::size_t>(count);
    }

    // Reads the first bytes one small read at a time, only as long as they
    // could be a byte-order mark, so a line typed at a terminal never waits
    // for more keystrokes.
    void decideEncoding() {
        char head[3];
        std::size_t count = 0;
        while (!eof && count < sizeof head && mayBeByteOrderMark({head, count})) {
            count += readRaw(head + count, sizeof head - count);
        }
        std::string_view seen(head, count);
        encoding = Encoding::singleByte;
        if (seen.starts_with("\xFF\xFE")) {
            encoding = Encoding::utf16le;
            seen.remove_prefix(2);
        } else if (seen.starts_with("\xFE\xFF")) {
            encoding = Encoding::utf16be;
            seen.remove_prefix(2);
        } else if (seen.starts_with("\xEF\xBB\xBF")) {
            seen.remove_prefix(3);
        }
        undecoded = seen;
    }

    // Puts up to `room` characters into `into`; 0 only at the end of input
    // or when the bytes read make no character yet.
    std::size_t decode(char* into, std::size_t room) {
        if (encoding == Encoding::undecided) {
            decideEncoding();
        }
        if (encoding == Encoding::singleByte) {
            // An end typed at a terminal is not asked about again: a second
            // read would wait for more keystrokes.
            if (undecoded.empty()) {
                return eof ? 0 : readRaw(into, room);
            }
            std::size_t count = std::min(room, undecoded.size());
            std::memcpy(into, undecoded.data(), count);
            undecoded.erase(0, count);
            return count;
        }
        return decodeUtf16(into, room);
    }

    // A UTF-16 character up to 255 is that byte; any other becomes '?',
    // a surrogate pair a single '?'.
    std::size_t decodeUtf16(char* into, std::size_t room) {
        if (undecoded.size() < 2 && !eof) {
            std::size_t held = undecoded.size();
            undecoded.resize(held + 2 * room);
            undecoded.resize(held + readRaw(undecoded.data() + held, 2 * room));
        }
        std::size_t made = 0;
        std::size_t used = 0;
        for (; used + 1 < undecoded.size() && made < room; used += 2) {
            unsigned first = static_cast<unsigned char>(undecoded[used]);
            unsigned second = static_cast<unsigned char>(undecoded[used + 1]);
            unsigned unit =
                encoding == Encoding::utf16le ? first | second << 8u : first << 8u | second;
            bool lowSurrogate = unit >= 0xDC00 && unit <= 0xDFFF;
            if (!(lowSurrogate && afterHighSurrogate)) {
                into[made++] = unit <= 0xFF ? static_cast<char>(unit) : '?';
            }
            afterHighSurrogate = unit >= 0xD800 && unit <= 0xDBFF;
        }
        undecoded.erase(0, used);
        if (eof && undecoded.size() == 1 && made < room) {
            into[made++] = '?';  // half a character at the very end
            undecoded.clear();
        }
        return made;
    }
};

std::uint64_t Finder::next(const ByteSource& source, std::uint64_t from) {
    if (from <= searchedTo_ && found_) {
        return searchedTo_;
    }
    const std::uint64_t start = std::max(from, searchedTo_);
    const std::uint64_t end = source.base + source.end;
    const char* first = source.data() + (start - source.base);
    const char* last = source.data() + source.end;
    const char* hit = search(first, last, source.block);
    found_ = hit != last;
    if (found_) {
        searchedTo_ = source.base + static_cast<std::uint64_t>(hit - source.data());
        return searchedTo_;
    }
    // An occurrence may still begin in the last few bytes and end in bytes
    // not read yet.
    const std::uint64_t size = needle_.size();
    searchedTo_ = end >= size ? std::max(start, end - size + 1) : start;
    return NOWHERE;
}

const char* Finder::search(const char* first, const char* last, std::uint64_t block) {
    const std::size_t size = needle_.size();
    if (static_cast<std::size_t>(last - first) < size) {
        return last;
    }
    if (size == 1) {
        return findByte(first, last, needle_[0]);
    }
    constexpr std::ptrdiff_t SAMPLE = 4096;
    if (anchorBlock_ != block) {
        anchorBlock_ = block;
        choseFromWholeBlock_ = false;
        chooseAnchor(first, last - first > SAMPLE ? first + SAMPLE : last);
    }
    // Occurrences starting before `scan - anchor_` have all been ruled out.
    const char* scan = first + anchor_;
    std::size_t misses = 0;
    while (last - scan > static_cast<std::ptrdiff_t>(size - 1 - anchor_)) {
        const char* scanEnd = last - (size - 1 - anchor_);
        const char* found = findByte(scan, scanEnd, needle_[anchor_]);
        if (found == scanEnd) {
            break;
        }
        const char* start = found - anchor_;
        if (std::memcmp(start, needle_.data(), size) == 0) {
            return start;
        }
        scan = found + 1;
        ++misses;
        // More than one miss in every 64 bytes: the anchor is a common byte
        // here. Choosing again keeps memchr taking long strides.
        if (!choseFromWholeBlock_ && misses > 16 &&
            static_cast<std::size_t>(scan - first) < misses * 64) {
            choseFromWholeBlock_ = true;
            const char* resume = start + 1;
            chooseAnchor(resume, last);
            scan = resume + anchor_;
        }
    }
    return last;
}

void Finder::chooseAnchor(const char* first, const char* last) {
    std::array<std::size_t, 256> count{};
    for (const char* p = first; p < last; ++p) {
        ++count[static_cast<unsigned char>(*p)];
    }
    anchor_ = 0;
    for (std::size_t i = 1; i < needle_.size(); ++i) {
        if (count[static_cast<unsigned char>(needle_[i])] <
            count[static_cast<unsigned char>(needle_[anchor_])]) {
            anchor_ = i;
        }
    }
}

// The finders of the keys a scan looks for now; kept while the keys stay
// the same, so a key line that yields nothing costs no second search.
class KeySearch {
public:
    explicit KeySearch(std::span<const std::string_view> keys) : keys_(keys.begin(), keys.end()) {
        for (std::string_view key : keys) {
            finders_.emplace_back(key);
        }
    }

    bool isFor(std::span<const std::string_view> keys) const {
        return std::equal(keys.begin(), keys.end(), keys_.begin(), keys_.end());
    }

    // The first key occurrence at or after `from` in the buffer, or NOWHERE.
    std::uint64_t next(const ByteSource& source, std::uint64_t from) {
        std::uint64_t first = NOWHERE;
        for (Finder& finder : finders_) {
            first = std::min(first, finder.next(source, from));
        }
        return first;
    }

private:
    std::vector<std::string_view> keys_;
    std::vector<Finder> finders_;
};

namespace {

ByteSource& standardInputSource() {
    static ByteSource source(platform::standardInput(), "standard input", STDIN_BLOCK_SIZE);
    return source;
}

}  // namespace

void discardStandardInput(std::size_t blockSize) {
    standardInputSource() = ByteSource(platform::standardInput(), "standard input", blockSize);
}

TextReader::TextReader(std::size_t blockSize) : blockSize_(blockSize) {}

TextReader::~TextReader() { close(); }

bool TextReader::openFile(const std::string& name) {
    close();
    whyNotOpened_.clear();
    if (name.empty()) {
        source_ = &standardInputSource();
        return true;
    }
    platform::Handle handle = platform::openExclusive(name, whyNotOpened_);
    if (handle == platform::NO_HANDLE) {
        return false;
    }
    ownSource_ = std::make_unique<ByteSource>(handle, nameForConsole(name), blockSize_);
    source_ = ownSource_.get();
    return true;
}

void TextReader::close() {
    if (ownSource_) {
        platform::closeFile(ownSource_->handle);
        ownSource_.reset();
    }
    source_ = nullptr;
    search_.reset();
}

bool TextReader::atEnd() {
    if (source_ == nullptr) {
        return true;
    }
    source_->resolvePendingLf();
    return !source_->available() || source_->data()[source_->pos] == CTRL_Z;
}

std::string_view TextReader::readLine() {
    line_.clear();
    if (atEnd()) {
        return line_;
    }
    ByteSource& s = *source_;
    while (s.available()) {
        const char* first = s.data() + s.pos;
        const char* last = first + std::min(s.end - s.pos, REPORT_LINE_MAX - line_.size());
        const char* p = findLineEnd(first, last);
        line_.append(first, p);
        s.pos += static_cast<std::size_t>(p - first);
        if (p < last) {
            s.consumeLineEnd();
            break;
        }
        if (line_.size() == REPORT_LINE_MAX) {
            s.skipRestOfLine(ByteSource::CtrlZ::endsInput);
            break;
        }
    }
    return line_;
}

std::optional<std::string_view> TextReader::nextLineWith(std::span<const std::string_view> keys) {
    if (!search_ || !search_->isFor(keys)) {
        search_ = std::make_unique<KeySearch>(keys);
    }
    for (;;) {
        skipToCandidateLine();
        if (atEnd()) {
            return std::nullopt;
        }
        std::string_view line = readLine();
        for (std::string_view key : keys) {
            if (line.find(key) != std::string_view::npos) {
                return line;
            }
        }
    }
}

// Moves past whole lines that hold neither a key nor a Ctrl-Z, and stops at
// the start of the first line that does. Whether its key lies within the
// first 255 characters, and where a Ctrl-Z ends the input, readLine decides.
void TextReader::skipToCandidateLine() {
    if (source_ == nullptr) {
        return;
    }
    ByteSource& s = *source_;
    for (;;) {
        s.resolvePendingLf();
        if (!s.available()) {
            return;
        }
        const std::uint64_t from = s.offset();
        const std::uint64_t stop = std::min(s.ctrlZ.next(s, from), search_->next(s, from));
        const char* first = s.data() + s.pos;
        const char* limit = stop == NOWHERE ? s.data() + s.end : s.data() + (stop - s.base);
        const char* lineStart = afterLastLineEnd(first, limit);
        s.pos += static_cast<std::size_t>(lineStart - first);
        if (lineStart > first && lineStart[-1] == '\r') {
            s.pendingLf = true;
        }
        // A candidate, or a partial line that fills the whole buffer.
        if (stop != NOWHERE || !s.fill()) {
            return;
        }
    }
}

KeyboardReader::KeyboardReader() : source_(&standardInputSource()) {}

KeyboardReader::KeyboardReader(const std::string& fileName, std::size_t blockSize) {
    std::string why;
    platform::Handle handle = platform::openExclusive(fileName, why);
    if (handle == platform::NO_HANDLE) {
        throw RunError(nameForConsole(fileName), "cannot open: " + why);
    }
    ownSource_ = std::make_unique<ByteSource>(handle, nameForConsole(fileName), blockSize);
    source_ = ownSource_.get();
}

KeyboardReader::~KeyboardReader() {
    if (ownSource_) {
        platform::closeFile(ownSource_->handle);
    }
}

bool KeyboardReader::atEnd() {
    source_->resolvePendingLf();
    return !source_->available();
}

std::string_view KeyboardReader::readLine() {
    line_.clear();
    ByteSource& s = *source_;
    s.resolvePendingLf();
    while (s.available()) {
        char c = s.data()[s.pos];
        if (isLineEnd(c)) {
            s.consumeLineEnd();
            break;
        }
        ++s.pos;
        if (c != CTRL_Z && line_.size() < KEYBOARD_LINE_MAX) {
            line_ += c;
        }
    }
    return line_;
}

std::uint32_t KeyboardReader::readUnsignedToken() {
    ByteSource& s = *source_;
    s.resolvePendingLf();
    // Blanks, tabs, line ends and other control characters before the
    // number are skipped, across as many lines as it takes.
    for (;;) {
        if (!s.available()) {
            throw RunError(s.name, "ended before a number was given");
        }
        if (static_cast<unsigned char>(s.data()[s.pos]) > ' ') {
            break;
        }
        ++s.pos;
    }
    std::string token;
    while (token.size() < TOKEN_MAX && s.available()) {
        char c = s.data()[s.pos];
        if (static_cast<unsigned char>(c) <= ' ' && c != CTRL_Z) {
            break;
        }
        ++s.pos;
        if (c != CTRL_Z) {
            token += c;
        }
    }
    s.skipRestOfLine(ByteSource::CtrlZ::isOrdinary);
    return parseUnsignedToken(token);
}

KeyboardReader& keyboard() {
    static KeyboardReader reader;
    return reader;
}

}  // namespace ravitol
