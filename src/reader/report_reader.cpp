// The report's line rules: a line of up to 255 characters, the rest of a
// longer line dropped, Ctrl-Z where a line starts ending the input; and the
// search for the next line that holds a key.
#include "input.hpp"
#include "reader.hpp"
#include "search.hpp"

#include <algorithm>

namespace ravitol {

// The report's 255-character cap (REPORT_LINE_MAX) is applied here alone;
// the key search is told of it so as to pass over keys beyond it.

struct TextReader::State {
    explicit State(std::size_t size) : blockSize(size) {}

    std::size_t blockSize;
    std::unique_ptr<ByteSource> ownSource;
    ByteSource* source = nullptr;
    std::optional<KeySearch> search;
    std::string line;
    std::string whyNotOpened;

    void skipRestOfLine();
    void skipToCandidateLine();
};

TextReader::TextReader(std::size_t blockSize) : state_(std::make_unique<State>(blockSize)) {}

TextReader::~TextReader() = default;

bool TextReader::openFile(const std::string& name) {
    close();
    state_ = std::make_unique<State>(state_->blockSize);
    if (name.empty()) {
        state_->source = &standardInputSource();
        return true;
    }
    state_->ownSource = ByteSource::open(name, state_->blockSize, state_->whyNotOpened);
    state_->source = state_->ownSource.get();
    return state_->source != nullptr;
}

const std::string& TextReader::whyNotOpened() const { return state_->whyNotOpened; }

std::uint64_t TextReader::bytesSoFar() const {
    return state_->source == nullptr ? 0 : state_->source->bytesRead();
}

TextReader::Content TextReader::contentSoFar() const {
    const ByteSource* source = state_->source;
    if (source == nullptr || source->bytesRead() == 0) {
        return Content::nothing;
    }
    return source->startsLikeBinary() ? Content::notText : Content::text;
}

void TextReader::close() {
    state_->ownSource.reset();
    state_->source = nullptr;
    state_->search.reset();
}

bool TextReader::atEnd() {
    ByteSource* s = state_->source;
    if (s == nullptr) {
        return true;
    }
    s->resolvePendingLf();
    return !s->available() || s->next() == CTRL_Z;
}

std::string_view TextReader::readLine() {
    std::string& line = state_->line;
    line.clear();
    if (atEnd()) {
        return line;
    }
    ByteSource& s = *state_->source;
    while (s.available()) {
        const std::string_view unread = s.unread();
        const char* first = unread.data();
        const char* last = first + std::min(unread.size(), REPORT_LINE_MAX - line.size());
        const char* p = findLineEnd(first, last);
        s.moveTo(p);
        // A line that ends within the buffer is handed out where it stands,
        // without a copy: nothing moves the buffer before the next call.
        if (p < last && line.empty()) {
            s.consumeLineEnd();
            return {first, static_cast<std::size_t>(p - first)};
        }
        line.append(first, p);
        if (p < last) {
            s.consumeLineEnd();
            break;
        }
        if (line.size() == REPORT_LINE_MAX) {
            state_->skipRestOfLine();
            break;
        }
    }
    return line;
}

// Drops the rest of the current line and its line end. A Ctrl-Z stops the
// skipping and stays unread, so the input ends there.
void TextReader::State::skipRestOfLine() {
    ByteSource& s = *source;
    while (s.available()) {
        const std::string_view unread = s.unread();
        const char* last = unread.data() + unread.size();
        const char* stop = findAnyOf(unread.data(), last, '\r', '\n', CTRL_Z);
        s.moveTo(stop);
        if (stop != last) {
            if (s.next() != CTRL_Z) {
                s.consumeLineEnd();
            }
            return;
        }
    }
}

std::optional<TextReader::KeyLine> TextReader::nextLineWith(std::span<const ReportKey> keys) {
    if (!state_->search || !state_->search->isFor(keys)) {
        state_->search.emplace(keys, REPORT_LINE_MAX);
    }
    for (;;) {
        state_->skipToCandidateLine();
        if (atEnd()) {
            return std::nullopt;
        }
        std::string_view line = readLine();
        if (std::optional<std::size_t> key = state_->search->firstKeyIn(line)) {
            return KeyLine{.text = line, .key = *key};
        }
    }
}

// Moves past whole lines that hold neither a key nor a Ctrl-Z, and stops at
// the start of the first line that does. Whether its key lies within the
// first 255 characters, and where a Ctrl-Z ends the input, readLine decides.
void TextReader::State::skipToCandidateLine() {
    if (source == nullptr) {
        return;
    }
    ByteSource& s = *source;
    for (;;) {
        s.resolvePendingLf();
        if (!s.available()) {
            return;
        }
        const Window window = s.window();
        const std::uint64_t from = s.offset();
        // The key search stops at a Ctrl-Z as well, in the same pass.
        const std::uint64_t stop = search->next(window, from);
        const char* first = window.at(from);
        const char* lineStart =
            afterLastLineEnd(first, stop == NOWHERE ? window.end() : window.at(stop));
        if (lineStart > first) {
            s.startLineAfterLineEnd(lineStart);
        }
        // A candidate, or a partial line that fills the whole buffer.
        if (stop != NOWHERE || !s.fill()) {
            return;
        }
    }
}

}  // namespace ravitol
