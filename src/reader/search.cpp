// The fast search of a report. A report is searched for its key lines at
// memchr's speed, and no stretch of it is searched twice for the same thing,
// whatever the shape of its lines.
#include "search.hpp"

#include "scan_cost.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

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

// A sample of this many bytes tells a key's rare bytes from its common ones.
// Counting a byte costs some forty times what memchr spends on it: a sample
// of 2048 bytes cost a finder more than half a pass over its 128 KiB block,
// and three finders choose an anchor in every block of a DS search.
constexpr std::ptrdiff_t SAMPLE = 512;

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

#if defined(__SSE2__)

// Every x86-64 processor compares sixteen bytes at once (SSE2); most of them
// thirty-two (AVX2). Asked once, at the first search.
bool hasAvx2() {
    static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return avx2;
}

#endif

// The first place from p of a step that holds a place whose `distance` from
// what is looked for is below `near`, or the first of the last few places
// that make no whole step. A step's distances are brought down to their least
// in a loop the compiler turns into vector instructions (an unsigned minimum)
// where the target has them; the fold of a vector to one byte is shared by
// 512 places, where a step of 64 spent a third of its time on it (and one of
// 256 a tenth: 512 runs 10 to 15 per cent fewer instructions; 1024 more, as
// the compiler then makes the loop differently). The step that holds one is
// then narrowed to its 16 places that do.
template <class Distance>
const char* skipStepsPlain(const char* p, const char* last, unsigned char near, Distance distance) {
    const auto stepHolds = [&](const char* q, std::ptrdiff_t step) {
        unsigned char least = UCHAR_MAX;
        for (std::ptrdiff_t i = 0; i < step; ++i) {
            least = std::min(least, distance(q + i));
        }
        return least < near;
    };
    constexpr std::ptrdiff_t WIDE = 512;
    constexpr std::ptrdiff_t NARROW = 16;
    std::uint64_t steps = 0;
    for (; last - p >= WIDE; p += WIDE) {
        ++steps;
        if (stepHolds(p, WIDE)) {
            break;
        }
    }
    for (; last - p >= NARROW; p += NARROW) {
        ++steps;
        if (stepHolds(p, NARROW)) {
            break;
        }
    }
    scanCost.steps += steps;
    return p;
}

#if defined(__SSE2__)

// Flattened, so that the distances are worked out inline, and the loop made
// with the processor's wider compares.
template <class Distance>
[[gnu::target("avx2"), gnu::flatten]] const char* skipStepsAvx2(const char* p, const char* last,
                                                                unsigned char near,
                                                                Distance distance) {
    return skipStepsPlain(p, last, near, distance);
}

#endif

template <class Distance>
const char* skipSteps(const char* p, const char* last, unsigned char near, Distance distance) {
#if defined(__SSE2__)
    if (hasAvx2()) {
        return skipStepsAvx2(p, last, near, distance);
    }
#endif
    return skipStepsPlain(p, last, near, distance);
}

// Where a line's anchor byte or a Ctrl-Z, and its line ends, stand in a
// step of 64 bytes, a bit a byte, the first byte the lowest bit.
struct LineMasks {
    std::uint64_t stops;
    std::uint64_t lineEnds;
};

constexpr std::ptrdiff_t LINE_STEP = 64;

#if defined(__SSE2__)

// Sixteen bytes a compare: every x86-64 processor has these instructions.
struct Sse2Step {
    static LineMasks masks(const char* p, char anchor) {
        const __m128i anchors = _mm_set1_epi8(anchor);
        const __m128i marks = _mm_set1_epi8(CTRL_Z);
        const __m128i crs = _mm_set1_epi8('\r');
        const __m128i lfs = _mm_set1_epi8('\n');
        LineMasks masks{0, 0};
        for (int i = 0; i < 4; ++i) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
            const auto where = [i](__m128i same) {
                return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(same))}
                       << (16 * i);
            };
            masks.stops |=
                where(_mm_or_si128(_mm_cmpeq_epi8(bytes, anchors), _mm_cmpeq_epi8(bytes, marks)));
            masks.lineEnds |=
                where(_mm_or_si128(_mm_cmpeq_epi8(bytes, crs), _mm_cmpeq_epi8(bytes, lfs)));
        }
        return masks;
    }
};

// Thirty-two bytes a compare, where the processor has them: the three
// compares of a step cost half as much.
struct Avx2Step {
    [[gnu::target("avx2")]] static LineMasks masks(const char* p, char anchor) {
        const __m256i anchors = _mm256_set1_epi8(anchor);
        const __m256i marks = _mm256_set1_epi8(CTRL_Z);
        const __m256i crs = _mm256_set1_epi8('\r');
        const __m256i lfs = _mm256_set1_epi8('\n');
        LineMasks masks{0, 0};
        for (int i = 0; i < 2; ++i) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
            const __m256i ends =
                _mm256_or_si256(_mm256_cmpeq_epi8(bytes, crs), _mm256_cmpeq_epi8(bytes, lfs));
            const __m256i stops =
                _mm256_or_si256(_mm256_cmpeq_epi8(bytes, anchors), _mm256_cmpeq_epi8(bytes, marks));
            // A lambda would not share the function's instructions.
            masks.stops |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(stops))}
                           << (32 * i);
            masks.lineEnds |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(ends))}
                              << (32 * i);
        }
        return masks;
    }
};

#else

// Eight bytes a word elsewhere (the web build): a byte equal to c leaves its
// high bit set, exactly, and a multiplication gathers the eight high bits.
struct WordStep {
    static std::uint64_t bytesEqual(std::uint64_t word, char c) {
        constexpr std::uint64_t LOWS = ONES * 0x7F;
        const std::uint64_t x = word ^ (ONES * static_cast<unsigned char>(c));
        const std::uint64_t highs = ~(((x & LOWS) + LOWS) | x | LOWS);
        return ((highs >> 7) * 0x0102040810204080) >> 56;
    }

    static LineMasks masks(const char* p, char anchor) {
        LineMasks masks{0, 0};
        for (int i = 0; i < 8; ++i) {
            std::uint64_t word;
            std::memcpy(&word, p + 8 * i, sizeof word);
            masks.stops |= (bytesEqual(word, anchor) | bytesEqual(word, CTRL_Z)) << (8 * i);
            masks.lineEnds |= (bytesEqual(word, '\r') | bytesEqual(word, '\n')) << (8 * i);
        }
        return masks;
    }
};

#endif

// What a pass over lines looks for: a needle, the byte of it that the pass
// stops at, and how far into its line the needle may end.
struct LineQuery {
    std::string_view needle;
    std::size_t anchor;
    std::size_t lineLimit;
};

// The first occurrence in [lineStart, last) that ends within the limit, or
// a Ctrl-Z before it, or nullptr with lineStart left at a line start to
// search on from. A step's anchors are looked at in order, each with the
// last line end before it, and a step without one costs only its masks: a
// line end needs no stop of its own.
template <class Step>
const char* walkLines(const LineQuery& query, const char*& lineStart, const char* last) {
    const std::size_t size = query.needle.size();
    const char anchor = query.needle[query.anchor];
    enum class Place { nothing, found, ctrlZ, beyondTheWindow };
    // The anchor or Ctrl-Z at q, in the line that starts at lineStart.
    const auto lookAt = [&](const char* q) {
        if (*q == CTRL_Z) {
            return Place::ctrlZ;
        }
        const char* start = q - query.anchor;
        if (start < lineStart ||
            static_cast<std::size_t>(start - lineStart) + size > query.lineLimit) {
            return Place::nothing;
        }
        if (static_cast<std::size_t>(last - start) < size) {
            return Place::beyondTheWindow;
        }
        scanCost.examined += size;
        return std::memcmp(start, query.needle.data(), size) == 0 ? Place::found : Place::nothing;
    };
    ++scanCost.scans;
    const char* const first = lineStart;
    const auto stopAt = [&](const char* q, Place place) -> const char* {
        scanCost.examined += static_cast<std::uint64_t>(q - first) + 1;
        switch (place) {
            case Place::found:
                return q - query.anchor;
            case Place::ctrlZ:
                return q;
            default:
                return nullptr;
        }
    };
    const char* p = first;
    for (; last - p >= LINE_STEP; p += LINE_STEP) {
        LineMasks masks = Step::masks(p, anchor);
        for (std::uint64_t stops = masks.stops; stops != 0; stops &= stops - 1) {
            const int at = std::countr_zero(stops);
            const std::uint64_t before = masks.lineEnds & ((std::uint64_t{1} << at) - 1);
            if (before != 0) {
                lineStart = p + (64 - std::countl_zero(before));
                masks.lineEnds &= ~before;
            }
            if (const Place place = lookAt(p + at); place != Place::nothing) {
                return stopAt(p + at, place);
            }
        }
        if (masks.lineEnds != 0) {
            lineStart = p + (64 - std::countl_zero(masks.lineEnds));
        }
    }
    // The last few bytes, one by one.
    for (; p < last; ++p) {
        ++scanCost.singly;
        if (isLineEnd(*p)) {
            lineStart = p + 1;
        } else if (*p == anchor || *p == CTRL_Z) {
            if (const Place place = lookAt(p); place != Place::nothing) {
                return stopAt(p, place);
            }
        }
    }
    scanCost.examined += static_cast<std::uint64_t>(last - first);
    return nullptr;
}

#if defined(__SSE2__)

// Flattened, so that the steps' compares are made inline with the
// processor's wider instructions.
[[gnu::target("avx2"), gnu::flatten]] const char* walkLinesAvx2(const LineQuery& query,
                                                                const char*& lineStart,
                                                                const char* last) {
    return walkLines<Avx2Step>(query, lineStart, last);
}

const char* walkLinesHere(const LineQuery& query, const char*& lineStart, const char* last) {
    return hasAvx2() ? walkLinesAvx2(query, lineStart, last)
                     : walkLines<Sse2Step>(query, lineStart, last);
}

#else

const char* walkLinesHere(const LineQuery& query, const char*& lineStart, const char* last) {
    return walkLines<WordStep>(query, lineStart, last);
}

#endif

// The first of the bytes in [first, last), or last, in one pass however
// many they are.
template <class... Bytes>
const char* findAnyOfBytes(const char* first, const char* last, Bytes... bytes) {
    // A byte's differences from each, brought down to their least, are zero
    // only where it is one of them.
    const char* p = skipSteps(first, last, 1, [=](const char* q) {
        return std::min({static_cast<unsigned char>(*q ^ bytes)...});
    });
    const char* const stepStart = p;
    while (p < last && ((*p != bytes) && ...)) {
        ++p;
    }
    scanCost.singly += static_cast<std::uint64_t>(p - stepStart) + (p != last ? 1 : 0);
    return countScan(first, p, last);
}

// The first decimal digit in [first, last), or, when CTRL_Z_TOO, a Ctrl-Z
// before it; or last. In steps, as a key that stands on every line without
// a number on any makes this search the whole report.
template <bool CTRL_Z_TOO>
const char* findDigitIn(const char* first, const char* last) {
    const char* p = skipSteps(first, last, 10, [](const char* q) {
        // A byte below '0', or of 128 and more, wraps round to 10 or more.
        const auto digit = static_cast<unsigned char>(*q - '0');
        if constexpr (CTRL_Z_TOO) {
            // 0 for a Ctrl-Z, 255 for any other byte: no branch, so that
            // the compiler keeps the loop in vector instructions.
            const auto mark = static_cast<unsigned char>(*q ^ CTRL_Z);
            return std::min(digit, static_cast<unsigned char>(
                                       0 - std::min(mark, static_cast<unsigned char>(1))));
        }
        return digit;
    });
    const char* const stepStart = p;
    while (p < last && (*p < '0' || *p > '9') && !(CTRL_Z_TOO && *p == CTRL_Z)) {
        ++p;
    }
    scanCost.singly += static_cast<std::uint64_t>(p - stepStart) + (p != last ? 1 : 0);
    return countScan(first, p, last);
}

}  // namespace

const char* findByte(const char* first, const char* last, char c) {
    const void* found = std::memchr(first, c, static_cast<std::size_t>(last - first));
    return countScan(first, found != nullptr ? static_cast<const char*>(found) : last, last);
}

const char* findLineEnd(const char* first, const char* last) {
    return findAnyOf(first, last, '\r', '\n');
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
    const char* const wordEnd = last;
    while (last > first && !isLineEnd(last[-1])) {
        --last;
    }
    scanCost.examined += static_cast<std::uint64_t>(end - last) + (last != first ? 1 : 0);
    scanCost.singly += static_cast<std::uint64_t>(wordEnd - last) + (last != first ? 1 : 0);
    return last;
}

const char* findDigit(const char* first, const char* last) {
    return findDigitIn<false>(first, last);
}

const char* findAnyOf(const char* first, const char* last, char a, char b) {
    return findAnyOfBytes(first, last, a, b);
}

const char* findAnyOf(const char* first, const char* last, char a, char b, char c) {
    return findAnyOfBytes(first, last, a, b, c);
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
    // A line is short: the library's search, which stops at nothing else.
    scanCost.examined += text.size();
    return text.find(needle_) != std::string_view::npos;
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
// the anchor's first stop is the key: one pass and one comparison then,
// without the layers that keep count of misses. A single byte is one pass.
const char* Finder::quickSearch(const char* first, const char* last, std::uint64_t block) {
    const std::size_t size = needle_.size();
    if (size == 1 && !anyDigit_) {
        return findAnyOf(first, last, needle_[0], CTRL_Z);
    }
    if (anchorBlock_ != block || pairs_ || anyDigit_ ||
        static_cast<std::size_t>(last - first) < size) {
        return searchBlock(first, last, block);
    }
    // Over all the bytes, for a Ctrl-Z may stand where no anchor of an
    // occurrence can: an anchor there is passed over.
    const char* found = findAnyOf(first, last, needle_[anchor_], CTRL_Z);
    if (found == last || *found == CTRL_Z) {
        return found;
    }
    const char* start = found - anchor_;
    if (start >= first && static_cast<std::size_t>(last - start) >= size) {
        scanCost.examined += size;
        if (std::memcmp(start, needle_.data(), size) == 0) {
            return start;
        }
    }
    return searchBlock(std::max(first, start + 1), last, block);
}

const char* Finder::search(const char* first, const char* last, std::size_t missLimit,
                           const char*& resume) const {
    resume = last;
    const std::size_t size = needle_.size();
    if (static_cast<std::size_t>(last - first) < size) {
        return findByte(first, last, CTRL_Z);
    }
    // Occurrences starting before `scan - anchor_` have all been ruled out.
    const char* scan = first + anchor_;
    const char* scanEnd = last - (size - 1 - anchor_);
    // The pass over the places an anchor may stand looks for a Ctrl-Z there
    // too; the few bytes before and after them are looked at apart.
    if (anchor_ > 0) {
        if (const char* mark = findByte(first, scan, CTRL_Z); mark != scan) {
            return mark;
        }
    }
    std::size_t misses = 0;
    while (scan < scanEnd) {
        const char* found =
            pairs_ ? findPair(scan, scanEnd) : findAnyOf(scan, scanEnd, needle_[anchor_], CTRL_Z);
        if (found == scanEnd) {
            break;
        }
        if (*found == CTRL_Z) {
            return found;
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
    return scanEnd < last ? findByte(scanEnd, last, CTRL_Z) : last;
}

// As findDigit does it; each place looks at two bytes.
const char* Finder::findPair(const char* first, const char* last) const {
    const char anchor = needle_[anchor_];
    const char other = needle_[other_];
    const std::ptrdiff_t distance =
        static_cast<std::ptrdiff_t>(other_) - static_cast<std::ptrdiff_t>(anchor_);
    // A place's two differences, or'ed, are zero only where both bytes
    // stand; its difference from a Ctrl-Z, only where that does.
    const char* p = skipSteps(first, last, 1, [&](const char* q) {
        return std::min(static_cast<unsigned char>((q[0] ^ anchor) | (q[distance] ^ other)),
                        static_cast<unsigned char>(q[0] ^ CTRL_Z));
    });
    const char* const stepStart = p;
    while (p < last && (p[0] != anchor || p[distance] != other) && p[0] != CTRL_Z) {
        ++p;
    }
    scanCost.singly += 2 * (static_cast<std::uint64_t>(p - stepStart) + (p != last ? 1 : 0));
    ++scanCost.scans;
    scanCost.examined += 2 * (static_cast<std::uint64_t>(p - first) + (p != last ? 1 : 0));
    return p;
}

const char* Finder::searchBlock(const char* first, const char* last, std::uint64_t block) {
    if (anyDigit_) {
        return findDigitIn<true>(first, last);
    }
    if (needle_.size() == 1) {
        return findAnyOf(first, last, needle_[0], CTRL_Z);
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

std::uint64_t Finder::nextWithinLines(const Window& window, std::uint64_t from,
                                      std::size_t lineLimit) {
    if (from <= linesTo_ && (linesFound_ || window.endOffset() == linesEnd_)) {
        return linesFound_ ? linesTo_ : NOWHERE;
    }
    const char* lineStart = window.at(std::max(from, linesTo_));
    if (anchorBlock_ != window.block && needle_.size() > 1) {
        anchorBlock_ = window.block;
        choseAgain_ = false;
        chooseAnchor(lineStart,
                     window.end() - lineStart > SAMPLE ? lineStart + SAMPLE : window.end());
    }
    const char* hit = searchLines(lineStart, window.end(), lineLimit);
    linesEnd_ = window.endOffset();
    linesFound_ = hit != nullptr;
    linesTo_ = window.offsetOf(linesFound_ ? hit : lineStart);
    return linesFound_ ? linesTo_ : NOWHERE;
}

const char* Finder::searchLines(const char*& lineStart, const char* last,
                                std::size_t lineLimit) const {
    return walkLinesHere({.needle = needle_, .anchor = anchor_, .lineLimit = lineLimit}, lineStart,
                         last);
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
        std::uint64_t key = NOWHERE;
        if (entry.linesBlock == window.block) {
            key = entry.key.nextWithinLines(window, from, lineLimit_);
        } else {
            key = entry.key.next(window, from);
            // A key that starts too far from the line start `from` to end
            // within lineLimit_ characters of it ends within them only if a
            // line end stands close enough before it. When none does, the
            // key stands past the limit of its line, and so may the key on
            // every line after it: the rest of the block is searched line by
            // line, from the line after the key's (unless a Ctrl-Z in the
            // rest of the key's line ends the input there).
            if (key != NOWHERE && *window.at(key) != CTRL_Z &&
                key - from >= lineLimit_ + 1 - keySize) {
                const char* at = window.at(key);
                const char* nearest = at - (lineLimit_ - keySize) - 1;
                if (entry.keyPastLimit == key || afterLastLineEnd(nearest, at) == nearest) {
                    if (entry.keyPastLimit != key) {
                        entry.keyPastLimit = key;
                        entry.restSearchedTo = key + keySize;
                    }
                    const char* lineEnd = findAnyOf(window.at(entry.restSearchedTo), window.end(),
                                                    '\r', '\n', CTRL_Z);
                    entry.restSearchedTo = window.offsetOf(lineEnd);
                    if (lineEnd == window.end()) {
                        return NOWHERE;
                    }
                    if (*lineEnd == CTRL_Z) {
                        return window.offsetOf(lineEnd);
                    }
                    from = window.offsetOf(lineEnd + 1);
                    entry.linesBlock = window.block;
                    continue;
                }
            }
        }
        // A Ctrl-Z needs no need: the input may end there.
        if (key == NOWHERE || !entry.need || *window.at(key) == CTRL_Z) {
            return key;
        }
        // Without the need in the rest of the window, no complete line there
        // is of use; a last, partial line is looked at again once more of it
        // has been read. The need's search stops at a Ctrl-Z as well, and
        // the line of one is a candidate as the need's line is.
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
