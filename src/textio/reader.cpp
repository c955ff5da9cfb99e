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

// The first decimal digit in [first, last), or last. Eight bytes a step,
// like afterLastLineEnd.
const char* findDigit(const char* first, const char* last) {
    constexpr std::uint64_t ONES = 0x0101010101010101;
    constexpr std::uint64_t LOW7 = ONES * 0x7F;
    constexpr std::uint64_t HIGHS = ONES * 0x80;
    for (; last - first >= 8; first += 8) {
        std::uint64_t word;
        std::memcpy(&word, first, sizeof word);
        // A byte below 128 that lies above '0' - 1 and below '9' + 1.
        const std::uint64_t low = word & LOW7;
        if (((ONES * (127 + ('9' + 1)) - low) & ~word & (low + ONES * (127 - ('0' - 1))) & HIGHS) !=
            0) {
            break;
        }
    }
    while (first < last && (*first < '0' || *first > '9')) {
        ++first;
    }
    return first;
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
    // A finder of any decimal digit.
    static Finder anyDigit() {
        Finder finder("0");
        finder.anyDigit_ = true;
        return finder;
    }

    // The first occurrence at or after `from` that lies wholly in the
    // buffer, or NOWHERE.
    std::uint64_t next(const ByteSource& source, std::uint64_t from);

    bool occursIn(std::string_view text) const {
        const char* last = text.data() + text.size();
        const char* resume = last;
        return search(text.data(), last, SIZE_MAX, resume) != last;
    }

private:
    // The first occurrence in [first, last), or last, by the current
    // anchor. After more than `missLimit` places where the anchor stands
    // but the needle does not, gives up: nullptr, and in `resume` the first
    // place not yet ruled out.
    const char* search(const char* first, const char* last, std::size_t missLimit,
                       const char*& resume) const;
    // The same, choosing the anchor for the block first, and again when the
    // sample it was chosen from proves misleading.
    const char* searchBlock(const char* first, const char* last, std::uint64_t block);
    void chooseAnchor(const char* first, const char* last);

    std::string_view needle_;
    bool anyDigit_ = false;
    std::uint64_t searchedTo_ = 0;
    std::uint64_t searchedEnd_ = NOWHERE;  // where the input read so far ended then
    bool found_ = false;
    // A key is found by running memchr for one of its bytes, the anchor, and
    // comparing the rest where it stops. The anchor is the key's rarest byte
    // in a sample of each new block; when it stands far more often than the
    // sample foretold, it is chosen again, once a block, from a sample of
    // what follows.
    std::size_t anchor_ = 0;
    std::uint64_t anchorBlock_ = NOWHERE;
    double anchorShare_ = 0;  // how often the anchor stood in the sample
    bool choseAgain_ = false;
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
        // Bytes held back to look for a byte-order mark are still to come
        // after the input itself has ended.
        if (eof && undecoded.empty()) {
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
            if (eof && undecoded.empty()) {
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

    // Drops the rest of the current line and its line end, under the
    // report's rules: a Ctrl-Z stops the skipping and stays unread, so the
    // input ends there.
    void skipRestOfLine() {
        while (available()) {
            std::uint64_t from = offset();
            const std::uint64_t stop =
                std::min({cr.next(*this, from), lf.next(*this, from), ctrlZ.next(*this, from)});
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
    const std::uint64_t end = source.base + source.end;
    if (from <= searchedTo_ && (found_ || end == searchedEnd_)) {
        return found_ ? searchedTo_ : NOWHERE;
    }
    searchedEnd_ = end;
    const std::uint64_t start = std::max(from, searchedTo_);
    const char* first = source.data() + (start - source.base);
    const char* last = source.data() + source.end;
    const char* hit = searchBlock(first, last, source.block);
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

const char* Finder::search(const char* first, const char* last, std::size_t missLimit,
                           const char*& resume) const {
    resume = last;
    if (anyDigit_) {
        return findDigit(first, last);
    }
    const std::size_t size = needle_.size();
    if (static_cast<std::size_t>(last - first) < size) {
        return last;
    }
    // Occurrences starting before `scan - anchor_` have all been ruled out.
    const char* scan = first + anchor_;
    const char* scanEnd = last - (size - 1 - anchor_);
    std::size_t misses = 0;
    while (scan < scanEnd) {
        const char* found = findByte(scan, scanEnd, needle_[anchor_]);
        if (found == scanEnd) {
            break;
        }
        const char* start = found - anchor_;
        if (std::memcmp(start, needle_.data(), size) == 0) {
            return start;
        }
        scan = found + 1;
        if (++misses > missLimit) {
            resume = start + 1;
            return nullptr;
        }
    }
    return last;
}

const char* Finder::searchBlock(const char* first, const char* last, std::uint64_t block) {
    constexpr std::ptrdiff_t SAMPLE = 2048;
    const char* resume = first;
    if (needle_.size() == 1 || anyDigit_) {
        return search(first, last, SIZE_MAX, resume);
    }
    if (anchorBlock_ != block) {
        anchorBlock_ = block;
        choseAgain_ = false;
        chooseAnchor(first, last - first > SAMPLE ? first + SAMPLE : last);
    }
    for (;;) {
        // Far more misses than the sample the anchor was chosen from
        // foretold: the anchor is a common byte here. Choosing again from
        // what follows, once a block, keeps a stretch of a report from
        // making memchr stop every few bytes when a rarer byte would do.
        const auto expected = anchorShare_ * static_cast<double>(last - resume);
        const std::size_t missLimit =
            choseAgain_ ? SIZE_MAX : 64 + static_cast<std::size_t>(4 * expected);
        if (const char* hit = search(resume, last, missLimit, resume)) {
            return hit;
        }
        choseAgain_ = true;
        chooseAnchor(resume, last - resume > SAMPLE ? resume + SAMPLE : last);
    }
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
    anchorShare_ = static_cast<double>(count[static_cast<unsigned char>(needle_[anchor_])]) /
                   static_cast<double>(std::max<std::ptrdiff_t>(last - first, 1));
}

// The finders of the keys a scan looks for now and of what each key needs;
// kept while the keys stay the same, so that a key line that yields nothing
// costs no second search.
class KeySearch {
public:
    explicit KeySearch(std::span<const ReportKey> keys) : keys_(keys.begin(), keys.end()) {
        for (const ReportKey& key : keys) {
            Entry& entry = entries_.emplace_back(Entry{.key = Finder(key.text), .need = {}});
            if (key.needs == ReportKey::Needs::aDigit) {
                entry.need = Finder::anyDigit();
            } else if (key.needs == ReportKey::Needs::text) {
                entry.need = Finder(key.neededText);
            }
        }
    }

    bool isFor(std::span<const ReportKey> keys) const {
        return std::equal(keys.begin(), keys.end(), keys_.begin(), keys_.end());
    }

    // The first of the keys that the line holds together with its need.
    std::optional<std::size_t> firstKeyIn(std::string_view line) const {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const Entry& entry = entries_[i];
            if (entry.key.occursIn(line) && (!entry.need || entry.need->occursIn(line))) {
                return i;
            }
        }
        return std::nullopt;
    }

    // Where the first line at or after `from` that may hold a key and its
    // need shows the first of them, or NOWHERE when no complete line in
    // the buffer does.
    std::uint64_t next(const ByteSource& source, std::uint64_t from) {
        std::uint64_t first = NOWHERE;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            first = std::min(first, nextFor(entries_[i], keys_[i].text.size(), source, from));
        }
        return first;
    }

private:
    struct Entry {
        Finder key;
        std::optional<Finder> need;
    };

    static std::uint64_t nextFor(Entry& entry, std::size_t keySize, const ByteSource& source,
                                 std::uint64_t from) {
        const char* last = source.data() + source.end;
        for (;;) {
            const std::uint64_t key = entry.key.next(source, from);
            if (key == NOWHERE) {
                return NOWHERE;
            }
            // A key that starts too far into its line to end within the
            // line's first 255 characters: no line end stands in the 255
            // bytes before its end. The rest of its line is of no use.
            const char* at = source.data() + (key - source.base);
            const char* reach = at + keySize - (REPORT_LINE_MAX + 1);
            if (at - (source.data() + (from - source.base)) >=
                    static_cast<std::ptrdiff_t>(REPORT_LINE_MAX + 1 - keySize) &&
                findLineEnd(reach, at) == at) {
                const char* lineEnd = findLineEnd(at, last);
                if (lineEnd == last) {
                    return NOWHERE;
                }
                from = source.base + static_cast<std::uint64_t>(lineEnd + 1 - source.data());
                continue;
            }
            if (!entry.need) {
                return key;
            }
            // Without the need in the rest of the buffer, no complete line
            // there is of use; a last, partial line is looked at again once
            // more of it has been read.
            const std::uint64_t need = entry.need->next(source, from);
            if (need == NOWHERE) {
                return NOWHERE;
            }
            const char* low = source.data() + (std::min(key, need) - source.base);
            const char* high = source.data() + (std::max(key, need) - source.base);
            if (findLineEnd(low, high) == high) {
                return std::min(key, need);
            }
            // Different lines: the later one is the first that may hold both.
            from = source.base +
                   static_cast<std::uint64_t>(afterLastLineEnd(low, high) - source.data());
        }
    }

    std::vector<ReportKey> keys_;
    std::vector<Entry> entries_;
};

namespace {

// The named file, opened for this process alone and read in blocks; nothing,
// with `why` set, when it cannot be.
std::unique_ptr<ByteSource> openSource(const std::string& name, std::size_t blockSize,
                                       std::string& why) {
    platform::Handle handle = platform::openExclusive(name, why);
    if (handle == platform::NO_HANDLE) {
        return nullptr;
    }
    return std::make_unique<ByteSource>(handle, nameForConsole(name), blockSize);
}

void closeSource(std::unique_ptr<ByteSource>& source) {
    if (source) {
        platform::closeFile(source->handle);
        source.reset();
    }
}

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
    ownSource_ = openSource(name, blockSize_, whyNotOpened_);
    source_ = ownSource_.get();
    return source_ != nullptr;
}

void TextReader::close() {
    closeSource(ownSource_);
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
        s.pos += static_cast<std::size_t>(p - first);
        // A line that ends within the buffer is handed out where it stands,
        // without a copy: nothing moves the buffer before the next call.
        if (p < last && line_.empty()) {
            s.consumeLineEnd();
            return {first, static_cast<std::size_t>(p - first)};
        }
        line_.append(first, p);
        if (p < last) {
            s.consumeLineEnd();
            break;
        }
        if (line_.size() == REPORT_LINE_MAX) {
            s.skipRestOfLine();
            break;
        }
    }
    return line_;
}

std::optional<TextReader::KeyLine> TextReader::nextLineWith(std::span<const ReportKey> keys) {
    if (!search_ || !search_->isFor(keys)) {
        search_ = std::make_unique<KeySearch>(keys);
    }
    for (;;) {
        skipToCandidateLine();
        if (atEnd()) {
            return std::nullopt;
        }
        std::string_view line = readLine();
        if (std::optional<std::size_t> key = search_->firstKeyIn(line)) {
            return KeyLine{.text = line, .key = *key};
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

namespace {

// Typed text never holds a NUL byte, while UTF-16 without its byte-order
// mark holds one beside every ASCII character. Read as bytes it would give
// figures nobody typed, so the keyboard refuses it.
constexpr std::string_view NUL_REFUSED =
    "holds a NUL byte: not typed text (UTF-16 without a byte-order mark?)";

[[noreturn]] void refuseNul(const ByteSource& s) { throw RunError(s.name, NUL_REFUSED); }

// Drops the rest of a typed line and its line end; a Ctrl-Z there is an
// ordinary character.
void skipRestOfTypedLine(ByteSource& s) {
    while (s.available()) {
        const char* first = s.data() + s.pos;
        const char* last = s.data() + s.end;
        const char* lineEnd = findLineEnd(first, last);
        if (findByte(first, lineEnd, '\0') != lineEnd) {
            refuseNul(s);
        }
        s.pos += static_cast<std::size_t>(lineEnd - first);
        if (lineEnd < last) {
            s.consumeLineEnd();
            return;
        }
    }
}

}  // namespace

KeyboardReader::KeyboardReader() : source_(&standardInputSource()) {}

KeyboardReader::KeyboardReader(const std::string& fileName, std::size_t blockSize) {
    std::string why;
    ownSource_ = openSource(fileName, blockSize, why);
    if (!ownSource_) {
        throw RunError(nameForConsole(fileName), "cannot open: " + why);
    }
    source_ = ownSource_.get();
}

KeyboardReader::~KeyboardReader() { closeSource(ownSource_); }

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
        if (c == '\0') {
            refuseNul(s);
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
        const char c = s.data()[s.pos];
        if (static_cast<unsigned char>(c) > ' ') {
            break;
        }
        if (c == '\0') {
            refuseNul(s);
        }
        ++s.pos;
    }
    std::string token;
    while (token.size() < TOKEN_MAX && s.available()) {
        char c = s.data()[s.pos];
        if (c == '\0') {
            refuseNul(s);
        }
        if (static_cast<unsigned char>(c) <= ' ' && c != CTRL_Z) {
            break;
        }
        ++s.pos;
        if (c != CTRL_Z) {
            token += c;
        }
    }
    skipRestOfTypedLine(s);
    return parseUnsignedToken(token);
}

KeyboardReader& keyboard() {
    static KeyboardReader reader;
    return reader;
}

}  // namespace ravitol
