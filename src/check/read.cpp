// The server's files as the server reads them, a reader apart from the
// report's: a Ctrl-Z ends a file wherever it stands, and a NUL byte makes
// the file no text at once, whatever comes before a line end.
#include "check.hpp"
#include "reader/input.hpp"
#include "textio/textio.hpp"

#include <algorithm>
#include <cstring>

namespace ravitol {

namespace {

constexpr std::string_view NOT_TEXT = "holds a NUL byte: not a text file";

// A line being read: up to 255 characters are kept, as of a report line,
// and the rest dropped; the check says a line that long may have been cut.
class LineBuilder {
public:
    void add(char c) {
        if (text_.size() < REPORT_LINE_MAX) {
            text_ += c;
        }
    }
    // Hands the line to the findings and starts the next one.
    void take(FileFindings& file) {
        takeFileLine(file, text_, number_);
        text_.clear();
    }
    void nextLine() { ++number_; }
    bool empty() const { return text_.empty(); }
    std::uint64_t number() const { return number_; }

private:
    std::string text_;
    std::uint64_t number_ = 1;
};

// The file's text cut where the findings cut it: a line as the reader ends
// it, with its line end, and all from the end-of-file mark on as one tail.
// A file longer than FILE_TEXT_MAX is not kept, and is not to be edited.
class TextKeeper {
public:
    explicit TextKeeper(FileText* text) : text_(text) {}

    // Each takes one byte of the file.
    void add(char c) {
        if (take()) {
            (afterMark_ ? text_->tail : line_) += c;
        }
    }
    void endLine(char c) {
        if (!take()) {
            return;
        }
        if (afterMark_) {
            text_->tail += c;
        } else {
            text_->lines.push_back({.text = std::move(line_), .end = std::string(1, c)});
            line_.clear();
        }
    }
    // The LF of a CR LF belongs to the line the CR ended.
    void addLf() {
        if (take()) {
            (afterMark_ ? text_->tail : text_->lines.back().end) += '\n';
        }
    }
    void mark() {
        if (!take()) {
            return;
        }
        if (!afterMark_) {
            finish();
            afterMark_ = true;
        }
        text_->tail += CTRL_Z;
    }

    void finish() {
        if (text_ != nullptr && !afterMark_ && !line_.empty()) {
            text_->lines.push_back({.text = std::move(line_), .end = {}});
            line_.clear();
        }
    }

private:
    bool take() {
        if (text_ == nullptr) {
            return false;
        }
        if (++count_ > FILE_TEXT_MAX) {
            *text_ = FileText{.head = {}, .lines = {}, .tail = {}, .kept = FileText::Kept::tooLong};
            text_ = nullptr;
            return false;
        }
        return true;
    }

    FileText* text_;
    std::string line_;
    std::size_t count_ = 0;
    bool afterMark_ = false;
};

// False when the file holds a NUL byte. Every block is looked at whole
// before a line of it is taken, so that a file of NULs, or a device that
// gives nothing else, is refused at its first block.
bool readFile(ByteSource& source, FileFindings& file, FileText* text = nullptr) {
    LineBuilder line;
    TextKeeper keeper(text);
    bool afterCr = false;
    while (source.available()) {
        const std::string_view block = source.unread();
        if (std::memchr(block.data(), '\0', block.size()) != nullptr) {
            return false;
        }
        for (const char c : block) {
            if (c == '\n' && afterCr) {
                afterCr = false;
                keeper.addLf();
                continue;
            }
            afterCr = c == '\r';
            if (c == '\r' || c == '\n') {
                line.take(file);
                line.nextLine();
                keeper.endLine(c);
            } else if (c == CTRL_Z) {
                // The first mark ends the file where it stands; what is
                // before it on its line is the file's last line. Later
                // marks are passed over.
                if (file.endMarkLine == 0) {
                    if (!line.empty()) {
                        line.take(file);
                    }
                    file.endMarkLine = line.number();
                }
                keeper.mark();
            } else {
                line.add(c);
                keeper.add(c);
            }
        }
        source.skip(block.size());
    }
    if (!line.empty()) {
        line.take(file);
    }
    keeper.finish();
    return true;
}

// The reader hands on characters, not bytes: a file's text is its bytes
// only when they were not decoded from UTF-16, a UTF-8 byte-order mark
// aside.
void keptAsBytes(FileText& text, const Decoder& decoder) {
    text.head = decoder.passedMark();
    if (!decoder.handsOutBytes()) {
        text.kept = FileText::Kept::decoded;
        text.lines.clear();
        text.tail.clear();
    }
}

}  // namespace

std::string FileText::bytes() const {
    std::string all = head;
    for (const Line& line : lines) {
        all.append(line.text).append(line.end);
    }
    return all + tail;
}

FileFindings findingsOfBytes(FileKind kind, std::string_view bytes) {
    ByteSource source(std::string(fileKindName(kind)), FILE_BLOCK_SIZE,
                      [bytes](char* into, std::size_t size, std::string&) mutable {
                          const std::size_t count = std::min(size, bytes.size());
                          bytes.copy(into, count);
                          bytes.remove_prefix(count);
                          return static_cast<std::ptrdiff_t>(count);
                      });
    FileFindings findings;
    findings.kind = kind;
    readFile(source, findings);
    return findings;
}

std::optional<std::vector<FileFindings>> readServerFiles(std::span<const ServerFile> files,
                                                         std::vector<FileText>* texts) {
    std::vector<FileFindings> findings;
    for (const ServerFile& file : files) {
        std::string why;
        const std::unique_ptr<ByteSource> source =
            ByteSource::open(file.name, FILE_BLOCK_SIZE, why);
        if (!source) {
            reportError(nameForConsole(file.name), std::string(CANNOT_OPEN) + why);
            return std::nullopt;
        }
        findings.push_back({});
        findings.back().kind = file.kind;
        // Text files hold no NUL; a file that does is not the one meant, and
        // what it seems to say cannot be trusted.
        FileText* text = texts != nullptr ? &texts->emplace_back() : nullptr;
        if (!readFile(*source, findings.back(), text)) {
            reportError(nameForConsole(file.name), NOT_TEXT);
            return std::nullopt;
        }
        if (text != nullptr) {
            keptAsBytes(*text, source->decoder());
        }
    }
    return findings;
}

}  // namespace ravitol
