// WebAssembly side of the platform interface: every call goes to the host
// object that the page or the node runner hands the module, so the same
// program reads a picked file in a browser and a file on disk under node.
#include "platform.hpp"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>

namespace ravitol::platform {

namespace {

// Each import turns the call into one of the host's methods: open(name
// bytes) gives a handle or a reason, read(handle, size) gives at most size
// bytes, write(stream, bytes) takes them all.
EM_JS(int, hostOpen, (const char* name, int length, char* why, int whyCapacity), {
    const opened = Module.ravitolHost.open(HEAPU8.slice(name, name + length));
    if (typeof opened == = "number") {
        return opened;
    }
    const reason = new TextEncoder().encode(opened).subarray(0, whyCapacity);
    HEAPU8.set(reason, why);
    return -1 - reason.length;
});

EM_JS(int, hostRead, (int handle, char* buffer, int size), {
    const bytes = Module.ravitolHost.read(handle, size);
    HEAPU8.set(bytes, buffer);
    return bytes.length;
});

EM_JS(void, hostClose, (int handle), { Module.ravitolHost.close(handle); });

EM_JS(void, hostWrite, (int stream, const char* bytes, int size),
      { Module.ravitolHost.write(stream, HEAPU8.slice(bytes, bytes + size)); });

constexpr int STANDARD_OUTPUT = 1;
constexpr int STANDARD_ERROR = 2;

// A read or write larger than this is split, so that a size never
// overflows the int the imports take.
constexpr std::size_t MAX_BLOCK = 1 << 30;

}  // namespace

Handle openExclusive(const std::string& name, std::string& why) {
    // No other program can hold a file the page was given, so there is no
    // lock to take.
    std::array<char, 256> reason{};
    int handle = hostOpen(name.data(), static_cast<int>(name.size()), reason.data(),
                          static_cast<int>(reason.size()));
    if (handle < 0) {
        why.assign(reason.data(), static_cast<std::size_t>(-1 - handle));
        return NO_HANDLE;
    }
    return handle;
}

Handle standardInput() { return 0; }

void closeFile(Handle handle) { hostClose(static_cast<int>(handle)); }

std::ptrdiff_t readSome(Handle handle, char* buffer, std::size_t size, std::string&) {
    return hostRead(static_cast<int>(handle), buffer, static_cast<int>(std::min(size, MAX_BLOCK)));
}

bool writeOutput(std::string_view bytes, std::string&) {
    while (!bytes.empty()) {
        std::size_t block = std::min(bytes.size(), MAX_BLOCK);
        hostWrite(STANDARD_OUTPUT, bytes.data(), static_cast<int>(block));
        bytes.remove_prefix(block);
    }
    return true;
}

void writeErrorLine(std::string_view text) {
    std::string line(text);
    line += '\n';
    hostWrite(STANDARD_ERROR, line.data(), static_cast<int>(line.size()));
}

}  // namespace ravitol::platform
