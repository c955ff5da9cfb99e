// WebAssembly side of the platform interface: every call goes to the host
// object that the page or the node runner hands the module, so the same
// program reads a picked file in a browser and a file on disk under node.
#include "platform.hpp"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace ravitol::platform {

namespace {

// Each import calls one of the host's methods: open(name bytes) gives a
// handle, "notFound", "isDirectory" or another reason; read(handle, size)
// gives at most size bytes; write(stream, bytes) takes them all.
EM_JS(int, hostOpen, (const char* name, int length, char* why, int whyCapacity), {
    const opened = Module.ravitolHost.open(HEAPU8.slice(name, name + length));
    if (typeof opened == "number") {
        return opened;
    }
    if (opened == "notFound") {
        return -1;
    }
    if (opened == "isDirectory") {
        return -2;
    }
    const reason = new TextEncoder().encode(opened).subarray(0, whyCapacity);
    HEAPU8.set(reason, why);
    return -3 - reason.length;
});

EM_JS(int, hostExists, (const char* name, int length),
      { return Module.ravitolHost.exists(HEAPU8.slice(name, name + length)) ? 1 : 0; });

EM_JS(int, hostRead, (int handle, char* buffer, int size), {
    const bytes = Module.ravitolHost.read(handle, size);
    HEAPU8.set(bytes, buffer);
    return bytes.length;
});

EM_JS(void, hostClose, (int handle), { Module.ravitolHost.close(handle); });

EM_JS(void, hostWrite, (int stream, const char* bytes, int size),
      { Module.ravitolHost.write(stream, HEAPU8.slice(bytes, bytes + size)); });

constexpr int STANDARD_INPUT = 0;
constexpr int STANDARD_OUTPUT = 1;
constexpr int STANDARD_ERROR = 2;

// A larger read or write is split, so that a size always fits the int the
// imports take.
constexpr std::size_t MAX_BLOCK = 1 << 30;

}  // namespace

Handle openExclusive(const std::string& name, std::string& why) {
    // A file handed to the page is no other program's, so there is no lock
    // to take.
    std::array<char, 256> reason{};
    int handle = hostOpen(name.data(), static_cast<int>(name.size()), reason.data(),
                          static_cast<int>(reason.size()));
    if (handle == -1) {
        why = NOT_FOUND;
    } else if (handle == -2) {
        why = IS_DIRECTORY;
    } else if (handle < 0) {
        why.assign(reason.data(), static_cast<std::size_t>(-3 - handle));
    }
    return handle < 0 ? NO_HANDLE : handle;
}

bool exists(const std::string& name) {
    return hostExists(name.data(), static_cast<int>(name.size())) != 0;
}

Handle standardInput() { return STANDARD_INPUT; }

void closeFile(Handle handle) { hostClose(static_cast<int>(handle)); }

std::ptrdiff_t readSome(Handle handle, char* buffer, std::size_t size, std::string& /*why*/) {
    return hostRead(static_cast<int>(handle), buffer, static_cast<int>(std::min(size, MAX_BLOCK)));
}

bool writeAll(Stream stream, std::string_view bytes, std::string& /*why*/) {
    const int to = stream == Stream::error ? STANDARD_ERROR : STANDARD_OUTPUT;
    while (!bytes.empty()) {
        const std::size_t block = std::min(bytes.size(), MAX_BLOCK);
        hostWrite(to, bytes.data(), static_cast<int>(block));
        bytes.remove_prefix(block);
    }
    return true;
}

// The page and the node runner hand the module bytes, never a terminal: the
// DS question is asked by the page itself.
bool isTerminal(Stream /*stream*/) { return false; }

namespace {

// The host's list(name bytes) gives null for what is not a folder, the
// names of the folder's files, or why it cannot be listed. The answer comes
// back packed in memory the module frees: a kind byte ('-' not a folder,
// 'F' names each ended by a NUL, 'E' the reason), then the bytes.
EM_JS(char*, hostList, (const char* name, int length, int* size), {
    const host = Module.ravitolHost;
    const listed = host.list ? host.list(HEAPU8.slice(name, name + length)) : null;
    const encoder = new TextEncoder();
    let parts;
    if (listed == null) {
        parts = [encoder.encode("-")];
    } else if (typeof listed == "string") {
        parts = [ encoder.encode("E"), encoder.encode(listed) ];
    } else {
        parts = [encoder.encode("F")];
        for (const entry of listed) {
            parts.push(entry, new Uint8Array(1));
        }
    }
    let total = 0;
    for (const part of parts) {
        total += part.length;
    }
    const packed = _malloc(total);
    let at = packed;
    for (const part of parts) {
        HEAPU8.set(part, at);
        at += part.length;
    }
    HEAP32[size >> 2] = total;
    return packed;
});

struct Listing {
    char kind = '-';
    std::string bytes;
};

Listing listOf(const std::string& name) {
    int size = 0;
    char* packed = hostList(name.data(), static_cast<int>(name.size()), &size);
    Listing listing;
    if (packed != nullptr && size > 0) {
        listing.kind = packed[0];
        listing.bytes.assign(packed + 1, static_cast<std::size_t>(size - 1));
    }
    std::free(packed);
    return listing;
}

}  // namespace

bool isFolder(const std::string& name) { return listOf(name).kind != '-'; }

bool listFolder(const std::string& folder, std::vector<std::string>& files, std::string& why) {
    const Listing listing = listOf(folder);
    if (listing.kind == '-') {
        why = "Not a directory";
        return false;
    }
    if (listing.kind == 'E') {
        why = listing.bytes;
        return false;
    }
    const std::string prefix = folder.ends_with('/') ? folder : folder + '/';
    std::string_view rest = listing.bytes;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        files.push_back(prefix + std::string(rest.substr(0, end)));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return true;
}

bool isPipe(Stream /*stream*/) { return false; }

}  // namespace ravitol::platform
