// What the fuzz targets share: bytes put in a file for the reader to open,
// standard input replaced between runs, standard output silenced.
#pragma once

#include "reader/reader.hpp"
#include "textio/textio.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace harness {

// A file of this process's own in memory-backed storage, one per purpose,
// made under a fresh name (mkstemp) so that no other run can hold it, and
// removed when the process ends.
inline std::string scratchName(std::string_view purpose) {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string name = std::string(dir) + "/ravitol-fuzz-" + std::string(purpose) + "-XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) {
        std::abort();
    }
    close(fd);
    static std::vector<std::string> made;
    if (made.empty()) {
        std::atexit([] {
            for (const std::string& file : made) {
                unlink(file.c_str());
            }
        });
    }
    made.push_back(name);
    return name;
}

inline void writeFile(const std::string& name, std::string_view bytes) {
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        std::abort();
    }
    close(fd);
}

// A file holding `bytes`, rewritten for every input.
inline const std::string& scratchFile(std::string_view bytes) {
    static const std::string name = scratchName("report");
    writeFile(name, bytes);
    return name;
}

// Makes `bytes` the process's standard input, read from the start in
// blocks of the given size.
inline void setStandardInput(std::string_view bytes,
                             std::size_t blockSize = ravitol::STDIN_BLOCK_SIZE) {
    static const std::string name = scratchName("stdin");
    writeFile(name, bytes);
    int fd = open(name.c_str(), O_RDONLY);
    if (fd < 0 || dup2(fd, 0) < 0) {
        std::abort();
    }
    close(fd);
    ravitol::discardStandardInput(blockSize);
}

// The program's texts are not what is checked here. (Its diagnostics go to
// standard error, which -close_fd_mask=2 quiets.)
inline void silenceStandardOutput() {
    static const bool done = [] {
        int fd = open("/dev/null", O_WRONLY);
        return fd >= 0 && dup2(fd, 1) >= 0;
    }();
    if (!done) {
        std::abort();
    }
}

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The reader's block size, drawn from the input's first byte: mostly a few
// dozen bytes, so that short inputs cross many block boundaries, and now and
// then the program's own size. The byte is taken off the input.
inline std::size_t takeBlockSize(std::string_view& bytes, std::size_t programSize) {
    if (bytes.empty()) {
        return programSize;
    }
    auto byte = static_cast<unsigned char>(bytes.front());
    bytes.remove_prefix(1);
    return byte >= 0xF0 ? programSize : 1 + byte % 64;
}

}  // namespace harness
