// What the module's exports share: the JSON they answer in, each field
// written by its byte rule, and the packed arguments they are handed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ravitol::web {

// A JSON object built field by field; the page parses it once per call.
class Json {
public:
    Json& number(std::string_view name, std::int64_t value);
    Json& flag(std::string_view name, bool value);  // 1 or 0
    Json& null(std::string_view name);
    // Text the program shows as it is, UTF-8 passed through: names as the
    // console shows them, the advice's lines, messages.
    Json& text(std::string_view name, std::string_view value);
    Json& texts(std::string_view name, const std::vector<std::string>& values);
    // Bytes as a file held them: each byte above 126 stands for the
    // character of that code, as the reader gives a UTF-16 character up
    // to 255.
    Json& bytes(std::string_view name, std::string_view value);
    Json& object(std::string_view name, const Json& inner);
    Json& objects(std::string_view name, const std::vector<Json>& items);
    std::string done() const;

private:
    enum class Rule { text, bytes };
    void key(std::string_view name);
    void quoted(std::string_view value, Rule rule);

    std::string text_ = "{";
};

// The arguments come as one block of bytes, each ended by a NUL, since no
// argument of a command line (nor a file's name) can hold one.
std::vector<std::string> splitPacked(const char* packed, int size);

}  // namespace ravitol::web
