// The line rules of the reader, the key-line search, the text encodings,
// the token typed at the DS prompt, reads that fail or arrive piecemeal, the
// exclusive open of a report, and how names are shown.
#include "textio/textio.hpp"
#include "model.hpp"
#include "reader/input.hpp"
#include "reader/keyboard.hpp"
#include "reader/reader.hpp"
#include "reader/search.hpp"
#include "temp_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace ravitol {
namespace {

using Lines = std::vector<std::string>;

// Block sizes that put every boundary case somewhere in a short text, and
// the size the program reads reports with.
constexpr std::array<std::size_t, 8> BLOCK_SIZES{1, 2, 3, 5, 8, 31, 64, FILE_BLOCK_SIZE};

Lines readAll(const std::string& bytes, std::size_t blockSize = FILE_BLOCK_SIZE) {
    TempFile file(bytes);
    TextReader reader(blockSize);
    EXPECT_TRUE(reader.openFile(file.name()));
    Lines lines;
    while (!reader.atEnd()) {
        lines.emplace_back(reader.readLine());
    }
    EXPECT_EQ(reader.readLine(), "");
    return lines;
}

// A file typed at the keyboard, read in blocks of the given size.
struct Typed {
    Typed(const std::string& bytes, std::size_t blockSize)
        : file(bytes), source(ByteSource::open(file.name(), blockSize, why)), reader(*source) {}

    TempFile file;
    std::string why;
    std::unique_ptr<ByteSource> source;
    KeyboardReader reader;
};

Lines typeAll(const std::string& bytes, std::size_t blockSize = STDIN_BLOCK_SIZE) {
    Typed typed(bytes, blockSize);
    KeyboardReader& reader = typed.reader;
    Lines lines;
    while (!reader.atEnd()) {
        lines.emplace_back(reader.readLine());
    }
    EXPECT_EQ(reader.readLine(), "");
    return lines;
}

// The same lines, whatever the block size.
void expectLines(const std::string& bytes, const Lines& expected) {
    for (std::size_t blockSize : BLOCK_SIZES) {
        EXPECT_EQ(readAll(bytes, blockSize), expected)
            << testing::PrintToString(bytes) << " in blocks of " << blockSize;
    }
}

TEST(ReadLine, AllLineEndsGiveTheSameLines) {
    for (const char* text : {"a\r\nb\r\n", "a\rb\r", "a\nb\n", "a\r\nb", "a\nb\r"}) {
        expectLines(text, Lines{"a", "b"});
    }
    expectLines("a\n\nb\r\r\nc", Lines{"a", "", "b", "", "c"});
    expectLines("\n\r", Lines{"", ""});
    expectLines("", Lines{});
}

TEST(ReadLine, CapsALineAt255AndSkipsTheRest) {
    std::string longLine(300, 'x');
    longLine[254] = 'y';
    longLine[255] = 'z';
    expectLines(longLine + "\r\nnext\r\n", Lines{longLine.substr(0, 255), "next"});
    // Exactly 255 characters: the line end that follows is the line's own.
    expectLines(std::string(255, 'x') + "\r\nnext", Lines{std::string(255, 'x'), "next"});
    expectLines(std::string(700, 'x') + "\rnext", Lines{std::string(255, 'x'), "next"});
}

TEST(ReadLine, CtrlZEndsTheInputOnlyWhereALineCouldStartOrIsSkipped) {
    expectLines("one\r\n\x1atwo\r\n", Lines{"one"});
    expectLines("\x1a", Lines{});
    expectLines(
        "a\x1a"
        "b\r\nc",
        Lines{"a\x1a"
              "b",
              "c"});
    expectLines(std::string(260, 'x') + "\x1a\r\nmore\r\n", Lines{std::string(255, 'x')});
}

TEST(ReadLine, KeepsNulBytes) {
    expectLines(std::string("a\0b\r\n\0", 6), Lines{std::string("a\0b", 3), std::string(1, '\0')});
}

TEST(ReadLine, KeyboardRulesTake254AndDropCtrlZ) {
    for (std::size_t blockSize : {std::size_t{1}, std::size_t{7}, STDIN_BLOCK_SIZE}) {
        EXPECT_EQ(typeAll(std::string(300, 'k') + "\nab\x1a" + "c\r\n\x1a\n", blockSize),
                  (Lines{std::string(254, 'k'), "abc", ""}));
    }
}

// ASCII text as UTF-16 without a byte-order mark.
std::string utf16WithoutMark(std::string_view text, bool littleEndian) {
    std::string bytes;
    for (char c : text) {
        bytes += littleEndian ? std::string{c, '\0'} : std::string{'\0', c};
    }
    return bytes;
}

// Typed text holds no NUL; UTF-16 without its byte-order mark holds one
// beside every ASCII character, and must not be taken for figures.
TEST(ReadLine, KeyboardRefusesANulByte) {
    for (std::size_t blockSize : {std::size_t{1}, std::size_t{3}, STDIN_BLOCK_SIZE}) {
        for (const std::string& bytes :
             {utf16WithoutMark("4096\r\n", true), utf16WithoutMark("4096\r\n", false),
              std::string(300, 'k') + std::string(1, '\0') + "\n"}) {
            EXPECT_THROW(typeAll(bytes, blockSize), RunError)
                << testing::PrintToString(bytes) << " in blocks of " << blockSize;
        }
    }
}

TEST(ReadLine, BlocksAreJoinedAcrossTheReadBuffer) {
    std::string text;
    Lines expected;
    for (int i = 0; text.size() < 300000; ++i) {
        std::string line(static_cast<std::size_t>(1 + i % 254), static_cast<char>('a' + i % 26));
        text += line + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\n");
        expected.push_back(line);
    }
    for (std::size_t blockSize : {std::size_t{97}, std::size_t{4096}, FILE_BLOCK_SIZE}) {
        EXPECT_EQ(readAll(text, blockSize), expected) << blockSize;
    }
}

// A report starting with a byte-order mark is read as its characters.
TEST(ReadLine, DecodesUtf16AndSkipsAUtf8ByteOrderMark) {
    auto utf16 = [](std::u16string_view text, bool littleEndian) {
        std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
        for (char16_t unit : text) {
            char low = static_cast<char>(unit & 0xFF);
            char high = static_cast<char>(unit >> 8);
            bytes += littleEndian ? std::string{low, high} : std::string{high, low};
        }
        return bytes;
    };
    // é is within the first 256 characters; ł, € and the pair for 😀 are not.
    const std::u16string text = u"Original: 1\u00E9 \u0142\u20AC\U0001F600.\r\nnext";
    const Lines expected{"Original: 1\xE9 ???.", "next"};
    expectLines(utf16(text, true), expected);
    expectLines(utf16(text, false), expected);
    expectLines(utf16(u"odd", true) + "x", Lines{"odd?"});
    // A low surrogate with no high one before it is a character of its own.
    expectLines(utf16(u"\xDC00"
                      u"5",
                      true),
                Lines{"?5"});
    expectLines(utf16(u"\xDC00"
                      u"5",
                      false),
                Lines{"?5"});
    expectLines("\xEF\xBB\xBFone\r\ntwo", Lines{"one", "two"});
    // Bytes that only begin like a byte-order mark are text.
    expectLines("\xEF\xBBx\r\n", Lines{"\xEF\xBBx"});
    // Held back while they might still be a mark, and handed out after the
    // input ends, in blocks of one byte too.
    expectLines("\xEF\xBB", Lines{"\xEF\xBB"});
    expectLines("\xFF", Lines{"\xFF"});
    expectLines("\xFEx\xFF\xFE", Lines{"\xFEx\xFF\xFE"});
}

// The vector scans look at 256 bytes a step, then 16, then one by one: the
// first wanted byte is found at every place against those steps, among
// bytes that differ from a wanted one by a bit or by one.
TEST(ByteScans, FindTheFirstWantedByteAtEveryPlace) {
    struct Scan {
        std::string_view name;
        const char* (*find)(const char* first, const char* last);
        std::string_view wanted;
        std::string_view nearMisses;
    };
    const std::array scans{
        Scan{.name = "a line end or Ctrl-Z",
             .find = [](const char* first,
                        const char* last) { return findAnyOf(first, last, '\r', '\n', CTRL_Z); },
             .wanted = "\r\n\x1A",
             .nearMisses = "\x0B\x0C\x0E\x1B\x19\x8A\x8D\x9A\t x"},
        Scan{.name = "a digit",
             .find = findDigit,
             .wanted = "0123456789",
             .nearMisses = "/:\xB0\xB9 x"},
    };
    constexpr std::size_t SIZE = 600;
    for (const Scan& scan : scans) {
        std::string nearMisses(SIZE, ' ');
        for (std::size_t i = 0; i < SIZE; ++i) {
            nearMisses[i] = scan.nearMisses[i % scan.nearMisses.size()];
        }
        for (const std::string& filler : {std::string(SIZE, 'x'), nearMisses}) {
            SCOPED_TRACE(std::string(scan.name) + " among " + filler.substr(0, 12));
            EXPECT_EQ(scan.find(filler.data(), filler.data() + SIZE), filler.data() + SIZE);
            for (char wanted : scan.wanted) {
                for (std::size_t at = 0; at < SIZE; ++at) {
                    std::string text = filler;
                    text[at] = wanted;
                    text[SIZE - 1] = wanted;
                    EXPECT_EQ(scan.find(text.data(), text.data() + SIZE) - text.data(),
                              static_cast<std::ptrdiff_t>(at))
                        << "byte " << int{wanted} << " at " << at;
                }
            }
        }
    }
}

using KeyLines = std::vector<std::pair<std::string, std::size_t>>;

// Reading every line and testing it is the rule; nextLineWith must find the
// very same lines and keys, only faster.
KeyLines linesWithKeys(const std::string& bytes, std::span<const ReportKey> keys,
                       std::size_t blockSize, bool oneByOne) {
    TempFile file(bytes);
    TextReader reader(blockSize);
    EXPECT_TRUE(reader.openFile(file.name()));
    KeyLines found;
    if (oneByOne) {
        while (!reader.atEnd()) {
            std::string_view line = reader.readLine();
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (model::holds(line, keys[i])) {
                    found.emplace_back(line, i);
                    break;
                }
            }
        }
    } else {
        while (std::optional<TextReader::KeyLine> line = reader.nextLineWith(keys)) {
            found.emplace_back(line->text, line->key);
        }
    }
    return found;
}

void expectSameKeyLines(const std::string& bytes, std::span<const ReportKey> keys,
                        const std::string& shape) {
    KeyLines expected = linesWithKeys(bytes, keys, FILE_BLOCK_SIZE, true);
    for (std::size_t blockSize : BLOCK_SIZES) {
        EXPECT_EQ(linesWithKeys(bytes, keys, blockSize, false), expected)
            << shape << " in blocks of " << blockSize;
    }
}

constexpr std::string_view KEY = "| NLM/VM Memory     :";
constexpr std::string_view SUMMARY = "Logical Memory Summary Information";
constexpr std::string_view DS = " DS.NLM";

TEST(NextLineWith, FindsTheLinesThatReadingEveryLineFinds) {
    const std::array oneKey{ReportKey{.text = KEY}};
    const std::array keyWithNumber{ReportKey{.text = KEY, .needs = ReportKey::Needs::aDigit}};
    const std::array twoKeys{
        ReportKey{.text = SUMMARY},
        ReportKey{.text = DS, .needs = ReportKey::Needs::text, .neededText = "ytes"}};
    auto repeat = [](const std::string& line, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) {
            text += line;
        }
        return text;
    };
    const std::string tail = std::string(KEY) + " 7 bytes\r\n" + std::string(SUMMARY) + "\r\n";
    // A key ending at the given column of a line that follows a short one.
    auto keyEndingAt = [](std::size_t column, std::string_view key) {
        return "ab\r\n" + std::string(column - key.size(), '.') + std::string(key) + " 5 bytes\r\n";
    };
    std::vector<std::pair<std::string, std::string>> shapes{
        {"ordinary lines", repeat("  Segment 12 Code 4,096 bytes owner SERVER.NLM\r\n", 60) + tail},
        {"near misses", repeat("| NLM/VM Memory    : 12 bytes\r\n", 60) + tail},
        {"one long line", repeat("Segment 12 | NLM/VM Memory ", 60) + tail},
        {"CR-only line ends", repeat("  Segment 12 Code\r", 60) + tail},
        {"the key without a number", repeat(std::string(KEY) + " none\r\n", 60) + tail},
        {"the key without a number, LF line ends", repeat(std::string(KEY) + " see below\n", 60) +
                                                       std::string(KEY) + " 1,000 bytes\n" + tail},
        {"key lines whose only digits are zeros or nines",
         repeat(std::string(KEY) + " 0 Bytes\r\n" + std::string(KEY) + " 9 Bytes\r\n", 20) + tail},
        {"keys right after a copy of their first byte",
         repeat("||" + std::string(KEY.substr(1)) +
                    " 1 \r\n  DS.NLM 2 Bytes\r\nLLogical Memory "
                    "Summary Information\r\n",
                20) +
             tail},
        {"the key past column 255",
         repeat(std::string(250, '.') + std::string(KEY) + " 5 \r", 30) + tail},
        {"DS.NLM without a size", repeat(" DS.NLM 20217.07 eDirectory\r\n", 60) + tail},
        {"keys split by Ctrl-Z",
         repeat("| NLM/VM\x1a Memory     : 1 \r\n \x1a DS.NLM\r\n", 20) + tail},
        {"Ctrl-Z ending the report", repeat("x\r\n", 40) + "\x1a" + tail},
        {"Ctrl-Z in a skipped rest", std::string(300, 'y') + "\x1a" + tail},
        {"key lines with a CR LF across blocks", repeat(std::string(KEY) + "\r\n\r\n", 40) + tail},
        {"what the key needs on the next line",
         repeat(std::string(KEY) + " none\r\n5 bytes\r\n DS.NLM 1\r\n", 20) + tail},
        {"what the key needs past column 255",
         repeat(std::string(KEY) + std::string(240, '.') + " 5 bytes\n", 20) + tail},
        {"a Ctrl-Z after a key past column 255",
         std::string(250, '.') + std::string(KEY) + " 5 \x1a 6 \r\n" + tail},
        {"a key within the first 255 and one past them",
         repeat(" DS.NLM 7 bytes" + std::string(250, '.') + std::string(SUMMARY) + "\r", 20) +
             tail},
    };
    for (std::size_t column : {254u, 255u, 256u}) {
        for (std::string_view key : {KEY, SUMMARY, DS}) {
            shapes.emplace_back(
                "\"" + std::string(key) + "\" ending at column " + std::to_string(column),
                repeat(keyEndingAt(column, key), 3) + tail);
        }
    }
    // Every anchor the search may choose: filler made of every byte of the
    // key but one makes that one the rarest.
    for (std::size_t i = 0; i < KEY.size(); ++i) {
        std::string filler;
        for (std::size_t j = 0; j < KEY.size(); ++j) {
            if (KEY[j] != KEY[i]) {
                filler += KEY[j];
            }
        }
        shapes.emplace_back("anchored on byte " + std::to_string(i),
                            repeat(filler + "\r\n", 3) + "|" + std::string(KEY) + " 5 \r\n" +
                                std::string(1, KEY[i]) + std::string(KEY) + " 6 \r\n" + tail);
    }
    for (const auto& [shape, bytes] : shapes) {
        expectSameKeyLines(bytes, oneKey, shape);
        expectSameKeyLines(bytes, keyWithNumber, shape);
        expectSameKeyLines(bytes, twoKeys, shape);
    }
}

// A key line that starts a few bytes before a block ends and goes on in the
// next block, at every offset against the block.
TEST(NextLineWith, FindsAKeyLineAcrossABlockBoundaryAtEveryOffset) {
    const std::array keys{ReportKey{.text = KEY}};
    const std::string keyLine = "at " + std::string(KEY) + " 42 bytes";
    constexpr std::size_t BLOCK = 64;
    for (std::size_t pad = 0; pad < 2 * BLOCK; ++pad) {
        std::string bytes = std::string(pad, '-') + "\r\n" + keyLine + "\r\nafter\r\n";
        TempFile file(bytes);
        TextReader reader(BLOCK);
        ASSERT_TRUE(reader.openFile(file.name()));
        std::optional<TextReader::KeyLine> line = reader.nextLineWith(keys);
        ASSERT_TRUE(line.has_value()) << "pad " << pad;
        EXPECT_EQ(line->text, keyLine) << "pad " << pad;
        EXPECT_EQ(reader.readLine(), "after") << "pad " << pad;
    }
}

// A line whose key stands past column 255 and runs past the end of the
// block: the key line after it, in the next block, is still found.
TEST(NextLineWith, AKeyPastColumn255CutByTheBlockEndHidesNoLaterKeyLine) {
    const std::array keys{ReportKey{.text = KEY, .needs = ReportKey::Needs::aDigit}};
    const std::string keyLine = std::string(KEY) + " 42 bytes";
    constexpr std::size_t BLOCK = 512;
    for (std::size_t pad = 0; pad < BLOCK; pad += 7) {
        std::string bytes = std::string(pad, '-') + "\r\n" + std::string(260, '.') +
                            std::string(KEY) + " 5 \r" + keyLine + "\r";
        TempFile file(bytes);
        TextReader reader(BLOCK);
        ASSERT_TRUE(reader.openFile(file.name()));
        std::optional<TextReader::KeyLine> line = reader.nextLineWith(keys);
        ASSERT_TRUE(line.has_value()) << "pad " << pad;
        EXPECT_EQ(line->text, keyLine) << "pad " << pad;
    }
}

TEST(ReadToken, SkipsBlankLinesThenDropsTheRestOfTheLine) {
    for (std::size_t blockSize : {std::size_t{1}, std::size_t{4}, STDIN_BLOCK_SIZE}) {
        Typed typed("\r\n\r\n  4096 and more\r\nnext\r\n\t$1000\nlast", blockSize);
        KeyboardReader& reader = typed.reader;
        EXPECT_EQ(reader.readToken(), "4096");
        EXPECT_EQ(reader.readLine(), "next");
        EXPECT_EQ(reader.readToken(), "$1000");
        EXPECT_EQ(reader.readLine(), "last");
        EXPECT_THROW(reader.readToken(), RunError);
    }
}

TEST(ReadToken, RefusesANulByteAroundTheAnswer) {
    for (const std::string& bytes :
         {utf16WithoutMark("16\r\n", true), utf16WithoutMark("16", false),
          std::string("16 and\0more\r\n", 13)}) {
        Typed typed(bytes, 4);
        EXPECT_THROW(typed.reader.readToken(), RunError) << testing::PrintToString(bytes);
    }
}

// An answer that arrives after the first block of standard input.
TEST(ReadToken, FindsAnAnswerBeyondTheFirstBlock) {
    Typed typed(std::string(200, '\n') + "  $A00000\r\n", 16);
    EXPECT_EQ(typed.reader.readToken(), "$A00000");
}

// An input handed out read by read as a script says: each string is what
// one read returns, an empty one the end of the input. A read past the
// script fails, as a read that waits for what never comes would hang.
std::unique_ptr<ByteSource> scripted(std::vector<std::string> reads) {
    auto left = std::make_shared<std::deque<std::string>>(reads.begin(), reads.end());
    return std::make_unique<ByteSource>(
        "script", 64, [left](char* into, std::size_t size, std::string& why) -> std::ptrdiff_t {
            if (left->empty()) {
                why = "read past the script";
                return -1;
            }
            std::string& next = left->front();
            const std::size_t count = std::min(size, next.size());
            std::memcpy(into, next.data(), count);
            next.erase(0, count);
            if (next.empty()) {
                left->pop_front();
            }
            return static_cast<std::ptrdiff_t>(count);
        });
}

// At a terminal a read returns what has been typed so far and waits for
// more. The reader waits only for bytes a byte-order mark could still need.
TEST(PiecemealInput, WaitsOnlyWhileTheFirstBytesMayBeAByteOrderMark) {
    struct Row {
        std::vector<std::string> reads;
        std::string line;
    };
    for (const Row& row : {
             Row{{"\n"}, ""},
             Row{{"4\n"}, "4"},
             Row{{"\xEF\xBB",
                  "\xBF"
                  "5\n"},
                 "5"},
             Row{{"\xEF", "\xBB",
                  "\xBF"
                  "5\n"},
                 "5"},
             Row{{"\xFF", "\xFE" + std::string("5\0\n\0", 4)}, "5"},
             Row{{"\xFE", "\xFF" + std::string("\0"
                                               "5\0\n",
                                               4)},
                 "5"},
             Row{{"\xEF\xBB", "x\n"}, "\xEF\xBBx"},
         }) {
        std::unique_ptr<ByteSource> source = scripted(row.reads);
        KeyboardReader reader(*source);
        EXPECT_EQ(reader.readLine(), row.line) << testing::PrintToString(row.reads);
    }
}

// A read that fails partway through ends the run (with status 217) after
// the lines read before it.
TEST(PiecemealInput, AReadThatFailsPartwayIsARunError) {
    std::unique_ptr<ByteSource> source = scripted({"4096\r\n", "12"});
    KeyboardReader reader(*source);
    EXPECT_EQ(reader.readLine(), "4096");
    try {
        reader.readLine();
        FAIL();
    } catch (const RunError& error) {
        EXPECT_EQ(error.subject(), "script");
        EXPECT_EQ(error.problem(), "cannot read: read past the script");
    }
}

TEST(OpenFile, FailsForWhatCannotBeRead) {
    TextReader reader;
    EXPECT_FALSE(reader.openFile("no-such-file-here.txt"));
    EXPECT_EQ(reader.whyNotOpened(), "No such file or directory");
    EXPECT_FALSE(reader.openFile(std::filesystem::temp_directory_path().string()));
    EXPECT_EQ(reader.whyNotOpened(), "is a directory");
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.readLine(), "");
}

TEST(OpenFile, HoldsTheReportForItself) {
    TempFile file("report\r\n");
    TextReader first;
    TextReader second;
    ASSERT_TRUE(first.openFile(file.name()));
    EXPECT_FALSE(second.openFile(file.name()));
    EXPECT_EQ(second.whyNotOpened(), "in use by another process");
    first.close();
    first.close();
    EXPECT_TRUE(second.openFile(file.name()));
    EXPECT_EQ(second.readLine(), "report");
}

TEST(NameForConsole, ShowsControlCharactersAsQuestionMarks) {
    EXPECT_EQ(nameForConsole("report.txt"), "report.txt");
    EXPECT_EQ(nameForConsole("a\x1b]0;title\x07z\r\n\x7f.txt"), "a?]0;title?z???.txt");
}

}  // namespace
}  // namespace ravitol
