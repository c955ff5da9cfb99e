// The cost of a scan, counted rather than timed: the reads of a report and
// the bytes the search looks at, held to a small multiple of the report's
// size on every shape of report the benchmark times (bench/shapes.py) and on
// shapes made to defeat each of the search's choices.
#include "reader/search.hpp"
#include "acquire/acquire.hpp"
#include "bench_shapes.hpp"
#include "reader/scan_cost.hpp"
#include "temp_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ravitol {
namespace {

std::string joined(std::span<const std::string_view> lines, std::string_view end) {
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += end;
    }
    return text;
}

// A report of the benchmark's shape as bench/shapes.py makes it: the head,
// the body again and again, blanks on a line of their own to make up the
// size, then the tail: every key comes at last.
std::string report(const bench::Shape& shape, std::size_t size) {
    const std::string head = joined(shape.head, shape.end);
    std::string tail = joined(shape.tail, shape.end);
    if (shape.end == "  ") {
        tail.resize(tail.size() - shape.end.size());
    }
    const std::string unit = joined(shape.body, shape.end);
    std::string text = head;
    std::size_t left = size - head.size() - tail.size();
    for (; left >= unit.size(); left -= unit.size()) {
        text += unit;
    }
    if (left >= shape.end.size()) {
        text += std::string(left - shape.end.size(), ' ');
        text += shape.end;
    } else {
        text += std::string(left, ' ');
    }
    return text + tail;
}

// Four of the reader's blocks of 1 MiB, so that what a scan does once, in
// its first block, does not stand for what it does in every block.
constexpr std::size_t REPORT_SIZE = 4 << 20;

ScanCost costOfScanning(const std::string& text, std::size_t blockSize = REPORT_BLOCK_SIZE) {
    TempFile file(text);
    MemoryFigures figures;
    scanCost = {};
    scanReport(file.name(), figures, ScanVoice::quiet, blockSize);
    return scanCost;
}

// How many times the scan of each shape looks at a byte. One pass looks for
// a key and a Ctrl-Z together, and a need's pass stops at a Ctrl-Z too, so
// no pass of its own looks for the mark. A key whose anchor stands on every
// line is looked for by pairs of bytes, two a place; the DS search looks
// for the summary key and, as the DS.NLM key stands on every line, for the
// size word. The line of the whole report is looked at three times in its
// first block (the key's pass, the look back for the line's start, the pass
// that drops its rest) and once in every other block.
constexpr std::array<std::pair<std::string_view, double>, 9> LOOKS_AT_A_BYTE{{
    {"ordinary", 1},
    {"near_miss", 2},
    {"one_line", 1.5},
    {"cr_only", 1},
    {"key_without_number", 1},
    {"cr_key_past_255", 1},
    {"lf_key_past_255", 1},
    {"ds_without_size", 2},
    {"ds_without_size_blind", 2},
}};

// A read brings 4 KiB or more on average; the search looks at each byte as
// often as its shape needs and no more (a quarter of the report to spare);
// a scan is started a few times a block, not once a line (once in 1 KiB at
// most, where these reports' lines are far shorter); all but a few bytes are
// looked at in steps of many at once, and the vector passes take steps of
// 128 bytes or more on average. Every read lands in memory lined up with the
// file, as cat's do.
void expectCheap(const ScanCost& cost, std::size_t size, double looks) {
    const auto times = [size](double count) {
        return static_cast<std::uint64_t>(count * static_cast<double>(size));
    };
    EXPECT_EQ(cost.unalignedFills, 0U);
    EXPECT_LE(cost.reads, 2 + size / 4096);
    EXPECT_LE(cost.examined, times(looks + 0.25));
    EXPECT_LE(cost.scans, size / 1024);
    EXPECT_LE(cost.singly, size / 256);
    EXPECT_LE(cost.steps, times(looks / 128));
}

TEST(ScanCost, EveryBenchShapeCostsAFewTimesItsSize) {
    for (const bench::Shape& shape : bench::SHAPES) {
        SCOPED_TRACE(shape.name);
        const auto looks =
            std::find_if(LOOKS_AT_A_BYTE.begin(), LOOKS_AT_A_BYTE.end(),
                         [&](const auto& entry) { return entry.first == shape.name; });
        ASSERT_NE(looks, LOOKS_AT_A_BYTE.end()) << "a shape without its count of looks";
        expectCheap(costOfScanning(report(shape, REPORT_SIZE)), REPORT_SIZE, looks->second);
    }
}

// A line that holds every byte of the first key, but not in its order,
// once made the search stop and compare on every line.
TEST(ScanCost, NearMissesOfAKeyCostNoStopEach) {
    const auto nearMiss =
        std::find_if(std::begin(bench::SHAPES), std::end(bench::SHAPES),
                     [](const bench::Shape& shape) { return shape.name == "near_miss"; });
    ASSERT_NE(nearMiss, std::end(bench::SHAPES));
    const ScanCost cost = costOfScanning(report(*nearMiss, REPORT_SIZE));
    EXPECT_LE(cost.scans, REPORT_SIZE / 1024);
}

// Finds every occurrence of the key in the text, read in blocks as the
// reader reads a report: each window holds a new block and keeps the last
// few bytes of the one before, where an occurrence may begin.
struct Occurrences {
    std::size_t count = 0;
    ScanCost cost;
};

Occurrences findAll(std::string_view key, const std::string& text, std::size_t blockSize) {
    Finder finder(key);
    Occurrences found;
    scanCost = {};
    std::uint64_t from = 0;
    for (std::uint64_t block = 0; block * blockSize < text.size(); ++block) {
        const std::uint64_t base = std::min<std::uint64_t>(from, block * blockSize);
        const std::uint64_t end = std::min<std::uint64_t>(text.size(), (block + 1) * blockSize);
        const Window window{.data = text.data() + base,
                            .size = static_cast<std::size_t>(end - base),
                            .base = base,
                            .block = block + 1};
        for (std::uint64_t at; (at = finder.next(window, from)) != NOWHERE; from = at + 1) {
            ++found.count;
        }
        from = std::max<std::uint64_t>(from, end >= key.size() ? end - key.size() + 1 : 0);
    }
    found.cost = scanCost;
    return found;
}

std::string repeated(std::string_view unit, std::size_t size) {
    std::string text;
    while (text.size() + unit.size() <= size) {
        text += unit;
    }
    return text;
}

constexpr std::string_view FIRST_KEY = "| NLM/VM Memory     :";
constexpr std::size_t BLOCK = 128 * 1024;

// Near misses of the first key that lack its 'y': in a sample of them the
// 'y' is the rarest byte of the key. In the lines after them it is the
// commonest byte, and no other byte of the key stands there.
const std::string NEAR_MISSES = repeated("| NLM/VM Memor      :\r\n", 2560);
const std::string FULL_OF_Y =
    repeated("ay ay ay ay ay ay ay ay ay ay\r\n", BLOCK - NEAR_MISSES.size());

// A search looks at each byte about once when the anchor it chose from a
// sample proves common in what follows.
TEST(ScanCost, AKeyIsAnchoredAgainWhenItsSampleMisleads) {
    const std::vector<std::pair<std::string_view, std::string>> texts{
        // A choice made from the first block alone holds for the whole text.
        {"at the start", repeated(NEAR_MISSES, 8 * 1024) + repeated(FULL_OF_Y, 7 * BLOCK)},
        // Counting all of the block after the misleading sample doubles the
        // cost.
        {"in every block", repeated(NEAR_MISSES + FULL_OF_Y, 8 * BLOCK)},
    };
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name);
        const Occurrences found = findAll(FIRST_KEY, text, BLOCK);
        EXPECT_EQ(found.count, 0U);
        EXPECT_LE(found.cost.examined, text.size() * 3 / 2);
        EXPECT_LE(found.cost.scans, text.size() / 64);
    }
}

// Blanks are the commonest byte of many reports and the first byte of the
// DS key: the rarest byte of a key is its anchor, not its first nor its
// commonest.
TEST(ScanCost, AKeyIsAnchoredOnItsRarestByte) {
    const std::string text =
        repeated("  Segment      1  Code      4,096 bytes  owner SERVER.NLM   \r\n", 8 * BLOCK) +
        std::string(bench::KEY_LINES[2]);
    for (std::string_view key : {std::string_view(" DS.NLM"), FIRST_KEY}) {
        SCOPED_TRACE(key);
        const Occurrences found = findAll(key, text, BLOCK);
        EXPECT_EQ(found.count, key == FIRST_KEY ? 0U : 1U);
        EXPECT_LE(found.cost.examined, text.size() * 3 / 2);
        EXPECT_LE(found.cost.scans, text.size() / 64);
    }
}

// The summary key past the limit of a long line, behind many DS.NLM lines
// that each stop the DS search but hold no size: the rest of the key's line
// is looked at once, not once for each of those lines, whether it runs on
// past the block or a Ctrl-Z in it ends the input. The report then costs
// what it costs with blanks in the key's place, and that line's rest once.
TEST(ScanCost, TheRestOfALineWithAKeyPastItsLimitIsLookedAtOnce) {
    constexpr std::size_t SMALL_BLOCK = 64 * 1024;
    const std::string head = joined(bench::KEY_LINES.first(2), "\r\n") +
                             repeated(" DS.NLM   Bytes\r\n", SMALL_BLOCK / 2) +
                             std::string(300, ' ');
    const std::string_view key = bench::KEY_LINES[3];
    const std::vector<std::pair<std::string_view, std::string>> rests{
        {"the line runs on past the block", std::string(SMALL_BLOCK, 'x') + "\r\n"},
        {"a Ctrl-Z in the line's dropped rest", std::string(SMALL_BLOCK / 4, 'x') + "\x1A\r\n"},
    };
    for (const auto& [name, rest] : rests) {
        SCOPED_TRACE(name);
        const ScanCost withKey = costOfScanning(head + std::string(key) + rest, SMALL_BLOCK);
        const ScanCost withBlanks =
            costOfScanning(head + std::string(key.size(), ' ') + rest, SMALL_BLOCK);
        EXPECT_LE(withKey.examined, withBlanks.examined + rest.size());
    }
}

}  // namespace
}  // namespace ravitol
