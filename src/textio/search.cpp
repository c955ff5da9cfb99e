// The fast search of a report. A report is searched for its key lines at
// memchr's speed, and no stretch of it is searched twice for the same thing,
// whatever the shape of its lines.
#include "search.hpp"

#include "scan_cost.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace ravitol {

namespace {

constexpr std::uint64_t ONES = 0x0101010101010101;
constexpr std::uint64_t HIGHS = ONES * 0x80;

// The "has a zero byte" test of bit-twiddling lore (Mycroft's): subtracting
// one from every byte borrows into a byte's high bit only where that byte
// was zero, or where the borrow came from a zero byte below it; masking out
// bytes whose high bit was already set leaves a bit exactly when some byte
// of the word is zero.
bool holdsZeroByte(std::uint64_t word) { return ((word - ONES) & ~word & HIGHS) != 0; }

// A sample of this many bytes tells a key's rare bytes from its common ones,
// and counting it costs little beside the 128 KiB block it is taken from.
constexpr std::ptrdiff_t SAMPLE = 2048;

// An anchor's share of the sample is kept in 65536ths, so that what it
// foretells for a stretch costs a multiplication and a shift, not floating
// point, on every search: a key that stands on every line is searched for
// line by line.
constexpr unsigned SHARE_BITS = 16;

// Above this share (one byte in 256) an anchor makes memchr stop so often
// that its calls and the comparisons after them cost more than a vector pass
// over every byte looking for two of the key's bytes at once.
constexpr std::uint64_t PAIR_SHARE = (std::uint64_t{1} << SHARE_BITS) / 256;

// A scan of [first, last) that stopped at `stop`: it looked at the bytes up
// to it, and at the stopping byte itself when there was one.
const char* countScan(const char* first, const char* stop, const char* last) {
    ++scanCost.scans;
    scanCost.examined += static_cast<std::uint64_t>(stop - first) + (stop != last ? 1 : 0);
    return stop;
}

}  // namespace

const char* findByte(const char* first, const char* last, char c) {
    const void* found = std::memchr(first, c, static_cast<std::size_t>(last - first));
    return countScan(first, found != nullptr ? static_cast<const char*>(found) : last, last);
}

const char* findLineEnd(const char* first, const char* last) {
    return findByte(first, findByte(first, last, '\r'), '\n');
}

// Eight bytes a step, as there is no reverse memchr: a word is passed over
// whole while neither a CR nor an LF stands in it.
const char* afterLastLineEnd(const char* first, const char* last) {
    ++scanCost.scans;
    const char* const end = last;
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
    scanCost.examined += static_cast<std::uint64_t>(end - last) + (last != first ? 1 : 0);
    return last;
}

// Sixty-four bytes a step, the bytes of a step brought down to their least
// distance above '0' in a loop the compiler turns into vector instructions
// (an unsigned minimum) where the target has them: about memchr's speed,
// where a word at a time took four times as long; it matters for a key that
// stands on every line without a number on any. The step that holds a digit
// is then looked at byte by byte.
const char* findDigit(const char* first, const char* last) {
    constexpr std::ptrdiff_t STEP = 64;
    const char* p = first;
    for (; last - p >= STEP; p += STEP) {
        // A byte below '0', or of 128 and more, wraps round to 10 or more.
        unsigned char least = UCHAR_MAX;
        for (std::ptrdiff_t i = 0; i < STEP; ++i) {
            least = std::min(least, static_cast<unsigned char>(p[i] - '0'));
        }
        if (least < 10) {
            break;
        }
    }
    while (p < last && (*p < '0' || *p > '9')) {
        ++p;
    }
    return countScan(first, p, last);
}

Finder Finder::anyDigit() {
    Finder finder("0");
    finder.anyDigit_ = true;
    return finder;
}

bool Finder::occursIn(std::string_view text) const {
    const char* last = text.data() + text.size();
    if (anyDigit_) {
        return findDigit(text.data(), last) != last;
    }
    const char* resume = last;
    return search(text.data(), last, SIZE_MAX, resume) != last;
}

std::uint64_t Finder::searchFrom(const Window& window, std::uint64_t from) {
    const std::uint64_t end = window.endOffset();
    searchedEnd_ = end;
    const std::uint64_t start = std::max(from, searchedTo_);
    const char* hit = quickSearch(window.at(start), window.end(), window.block);
    found_ = hit != window.end();
    if (found_) {
        searchedTo_ = window.offsetOf(hit);
        return searchedTo_;
    }
    // An occurrence may still begin in the last few bytes and end in bytes
    // not read yet.
    const std::uint64_t size = needle_.size();
    searchedTo_ = end >= size ? std::max(start, end - size + 1) : start;
    return NOWHERE;
}

// A key that stands on many lines is asked for once a line, and most often
// the anchor's first stop is the key: one memchr and one comparison then,
// without the layers that keep count of misses. A single byte is one memchr.
const char* Finder::quickSearch(const char* first, const char* last, std::uint64_t block) {
    const std::size_t size = needle_.size();
    if (size == 1 && !anyDigit_) {
        return findByte(first, last, needle_[0]);
    }
    if (anchorBlock_ != block || pairs_ || anyDigit_ ||
        static_cast<std::size_t>(last - first) < size) {
        return searchBlock(first, last, block);
    }
    const char* scanEnd = last - (size - 1 - anchor_);
    const char* found = findByte(first + anchor_, scanEnd, needle_[anchor_]);
    if (found == scanEnd) {
        return last;
    }
    const char* start = found - anchor_;
    scanCost.examined += size;
    if (std::memcmp(start, needle_.data(), size) == 0) {
        return start;
    }
    return searchBlock(start + 1, last, block);
}

const char* Finder::search(const char* first, const char* last, std::size_t missLimit,
                           const char*& resume) const {
    resume = last;
    const std::size_t size = needle_.size();
    if (static_cast<std::size_t>(last - first) < size) {
        return last;
    }
    // Occurrences starting before `scan - anchor_` have all been ruled out.
    const char* scan = first + anchor_;
    const char* scanEnd = last - (size - 1 - anchor_);
    std::size_t misses = 0;
    while (scan < scanEnd) {
        const char* found =
            pairs_ ? findPair(scan, scanEnd) : findByte(scan, scanEnd, needle_[anchor_]);
        if (found == scanEnd) {
            break;
        }
        const char* start = found - anchor_;
        scanCost.examined += size;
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

// Sixty-four places a step, as findDigit does it; the step that holds a
// pair is then looked at place by place. Each place looks at two bytes.
const char* Finder::findPair(const char* first, const char* last) const {
    constexpr std::ptrdiff_t STEP = 64;
    const char anchor = needle_[anchor_];
    const char other = needle_[other_];
    const std::ptrdiff_t distance =
        static_cast<std::ptrdiff_t>(other_) - static_cast<std::ptrdiff_t>(anchor_);
    const char* p = first;
    for (; last - p >= STEP; p += STEP) {
        const char* q = p + distance;
        // A place's two differences, or'ed, are zero only where both bytes
        // stand; an unsigned minimum brings the step's down to one.
        unsigned char least = UCHAR_MAX;
        for (std::ptrdiff_t i = 0; i < STEP; ++i) {
            least = std::min(least, static_cast<unsigned char>((p[i] ^ anchor) | (q[i] ^ other)));
        }
        if (least == 0) {
            break;
        }
    }
    while (p < last && (p[0] != anchor || p[distance] != other)) {
        ++p;
    }
    ++scanCost.scans;
    scanCost.examined += 2 * (static_cast<std::uint64_t>(p - first) + (p != last ? 1 : 0));
    return p;
}

const char* Finder::searchBlock(const char* first, const char* last, std::uint64_t block) {
    if (anyDigit_) {
        return findDigit(first, last);
    }
    if (needle_.size() == 1) {
        return findByte(first, last, needle_[0]);
    }
    const char* resume = first;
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
        // Four times the foretold count leaves room for a sample that was
        // merely unlucky; the 64 keeps a rare anchor's few misses in a short
        // stretch from counting as a surprise.
        const std::uint64_t expected =
            (anchorShare_ * static_cast<std::uint64_t>(last - resume)) >> SHARE_BITS;
        // The share is below one, so expected is at most the bytes left and
        // fits a size_t even where that is 32 bits (the web build).
        const std::size_t missLimit =
            choseAgain_ ? SIZE_MAX : static_cast<std::size_t>(64 + 4 * expected);
        if (const char* hit = search(resume, last, missLimit, resume)) {
            return hit;
        }
        choseAgain_ = true;
        chooseAnchor(resume, last - resume > SAMPLE ? resume + SAMPLE : last);
    }
}

void Finder::chooseAnchor(const char* first, const char* last) {
    scanCost.examined += static_cast<std::uint64_t>(last - first);
    // Four tallies, added up after: a run of one byte (blanks, mostly)
    // would otherwise make each count wait for the one before it.
    // A tally counts less than the whole sample, so 16 bits hold it
    // and the tallies cost a quarter as much to clear.
    static_assert(SAMPLE <= UINT16_MAX);
    std::array<std::array<std::uint16_t, 256>, 4> tallies{};
    const char* p = first;
    for (; last - p >= 4; p += 4) {
        for (std::size_t i = 0; i < 4; ++i) {
            ++tallies[i][static_cast<unsigned char>(p[i])];
        }
    }
    for (; p < last; ++p) {
        ++tallies[0][static_cast<unsigned char>(*p)];
    }
    std::array<std::size_t, 256> count{};
    for (std::size_t i = 0; i < needle_.size(); ++i) {
        const auto byte = static_cast<unsigned char>(needle_[i]);
        count[byte] =
            std::size_t{tallies[0][byte]} + tallies[1][byte] + tallies[2][byte] + tallies[3][byte];
    }
    anchor_ = 0;
    for (std::size_t i = 1; i < needle_.size(); ++i) {
        if (count[static_cast<unsigned char>(needle_[i])] <
            count[static_cast<unsigned char>(needle_[anchor_])]) {
            anchor_ = i;
        }
    }
    anchorShare_ = (count[static_cast<unsigned char>(needle_[anchor_])] << SHARE_BITS) /
                   static_cast<std::size_t>(std::max<std::ptrdiff_t>(last - first, 1));
    other_ = anchor_ < needle_.size() / 2 ? needle_.size() - 1 : 0;
    pairs_ = anchorShare_ > PAIR_SHARE;
}

KeySearch::KeySearch(std::span<const ReportKey> keys, std::size_t lineLimit)
    : keys_(keys.begin(), keys.end()), lineLimit_(lineLimit) {
    for (const ReportKey& key : keys) {
        Entry& entry = entries_.emplace_back(Entry{.key = Finder(key.text), .need = {}});
        if (key.needs == ReportKey::Needs::aDigit) {
            entry.need = Finder::anyDigit();
        } else if (key.needs == ReportKey::Needs::text) {
            entry.need = Finder(key.neededText);
        }
    }
}

bool KeySearch::isFor(std::span<const ReportKey> keys) const {
    return std::equal(keys.begin(), keys.end(), keys_.begin(), keys_.end());
}

std::optional<std::size_t> KeySearch::firstKeyIn(std::string_view line) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        if (entry.key.occursIn(line) && (!entry.need || entry.need->occursIn(line))) {
            return i;
        }
    }
    return std::nullopt;
}

std::uint64_t KeySearch::next(const Window& window, std::uint64_t from) {
    std::uint64_t first = NOWHERE;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        first = std::min(first, nextFor(entries_[i], keys_[i].text.size(), window, from));
    }
    return first;
}

std::uint64_t KeySearch::nextFor(Entry& entry, std::size_t keySize, const Window& inWindow,
                                 std::uint64_t from) const {
    // A copy the compiler may keep in registers: the searches it calls
    // might, for all it knows, change the caller's.
    const Window window = inWindow;
    for (;;) {
        const std::uint64_t key = entry.key.next(window, from);
        if (key == NOWHERE) {
            return NOWHERE;
        }
        // A key that starts too far into its line to end within the line's
        // first lineLimit_ characters: no line end stands in the lineLimit_
        // bytes before its end. The rest of its line is of no use. The keys
        // come in order, so the line ends are asked about in order too, as
        // a finder needs.
        if (key - from >= lineLimit_ + 1 - keySize) {
            const std::uint64_t lookFrom = key + keySize - (lineLimit_ + 1);
            std::uint64_t lineEnd = entry.cr.next(window, lookFrom);
            if (lineEnd >= key) {
                lineEnd = std::min(lineEnd, entry.lf.next(window, lookFrom));
            }
            if (lineEnd >= key) {
                if (lineEnd == NOWHERE) {
                    return NOWHERE;
                }
                from = lineEnd + 1;
                continue;
            }
        }
        if (!entry.need) {
            return key;
        }
        // Without the need in the rest of the window, no complete line there
        // is of use; a last, partial line is looked at again once more of it
        // has been read.
        const std::uint64_t need = entry.need->next(window, from);
        if (need == NOWHERE) {
            return NOWHERE;
        }
        const char* low = window.at(std::min(key, need));
        const char* high = window.at(std::max(key, need));
        if (findLineEnd(low, high) == high) {
            return std::min(key, need);
        }
        // Different lines: the later one is the first that may hold both.
        from = window.offsetOf(afterLastLineEnd(low, high));
    }
}

}  // namespace ravitol
