// The server's files as the server reads them, a reader apart from the
// report's: a Ctrl-Z ends a file wherever it stands, and a NUL byte makes
// the file no text at once, whatever comes before a line end.
#include "check.hpp"
#include "reader/input.hpp"
#include "textio/textio.hpp"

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

// False when the file holds a NUL byte. Every block is looked at whole
// before a line of it is taken, so that a file of NULs, or a device that
// gives nothing else, is refused at its first block.
bool readFile(ByteSource& source, FileFindings& file) {
    LineBuilder line;
    bool afterCr = false;
    while (source.available()) {
        const std::string_view block = source.unread();
        if (std::memchr(block.data(), '\0', block.size()) != nullptr) {
            return false;
        }
        for (const char c : block) {
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = c == '\r';
            if (c == '\r' || c == '\n') {
                line.take(file);
                line.nextLine();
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
            } else {
                line.add(c);
            }
        }
        source.skip(block.size());
    }
    if (!line.empty()) {
        line.take(file);
    }
    return true;
}

}  // namespace

std::optional<std::vector<FileFindings>> readServerFiles(std::span<const ServerFile> files) {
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
        if (!readFile(*source, findings.back())) {
            reportError(nameForConsole(file.name), NOT_TEXT);
            return std::nullopt;
        }
    }
    return findings;
}

}  // namespace ravitol
