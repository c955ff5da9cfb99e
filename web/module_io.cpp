// The module's JSON writer and the splitter of packed arguments.
#include "module_io.hpp"

namespace ravitol::web {

Json& Json::number(std::string_view name, std::int64_t value) {
    key(name);
    text_ += std::to_string(value);
    return *this;
}

Json& Json::flag(std::string_view name, bool value) { return number(name, value ? 1 : 0); }

Json& Json::null(std::string_view name) {
    key(name);
    text_ += "null";
    return *this;
}

Json& Json::text(std::string_view name, std::string_view value) {
    key(name);
    quoted(value, Rule::text);
    return *this;
}

Json& Json::texts(std::string_view name, const std::vector<std::string>& values) {
    key(name);
    text_ += '[';
    for (const std::string& value : values) {
        // A comma goes before every element except the first. The check works because each quoted
        // value ends in '"' and so never leaves '[' as the last character.
        if (text_.back() != '[') {
            text_ += ',';
        }
        quoted(value, Rule::text);
    }
    text_ += ']';
    return *this;
}

Json& Json::bytes(std::string_view name, std::string_view value) {
    key(name);
    quoted(value, Rule::bytes);
    return *this;
}

Json& Json::object(std::string_view name, const Json& inner) {
    key(name);
    text_ += inner.done();
    return *this;
}

Json& Json::objects(std::string_view name, const std::vector<Json>& items) {
    key(name);
    text_ += '[';
    for (const Json& item : items) {
        // As in texts: each inner object ends in '}', so only the first item sees '[' last and
        // gets no comma.
        if (text_.back() != '[') {
            text_ += ',';
        }
        text_ += item.done();
    }
    text_ += ']';
    return *this;
}

// The closing brace goes on a returned copy, so fields can still be added after done(), and a
// later done() gives the longer object.
std::string Json::done() const { return text_ + '}'; }

void Json::key(std::string_view name) {
    // text_ starts as "{", so a size above 1 means a field is already written and needs a comma
    // before this key.
    text_ += text_.size() > 1 ? ",\"" : "\"";
    text_ += name;
    text_ += "\":";
}

void Json::quoted(std::string_view value, Rule rule) {
    constexpr std::string_view HEX = "0123456789abcdef";
    text_ += '"';
    for (char c : value) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text_ += '\\';
            text_ += c;
        } else if (code < 0x20 || (rule == Rule::bytes && code > 0x7e)) {
            text_ += "\\u00";
            text_ += HEX[code >> 4];
            text_ += HEX[code & 0xf];
        } else {
            text_ += c;
        }
    }
    text_ += '"';
}

std::vector<std::string> splitPacked(const char* packed, int size) {
    std::vector<std::string> arguments;
    std::string_view rest(packed, static_cast<std::size_t>(size));
    while (!rest.empty()) {
        // If the last argument has no ending NUL, find returns npos, substr takes the rest, and
        // the whole remainder is dropped. A final NUL adds no empty argument, but "a\0\0b" yields
        // "a", "", "b".
        const std::size_t end = rest.find('\0');
        arguments.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return arguments;
}

}  // namespace ravitol::web
