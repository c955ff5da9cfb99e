// POSIX side of the platform interface. Names are bytes, as the shell
// passes them.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform.hpp"

namespace ravitol::platform {

namespace {

int toFd(Handle handle) { return static_cast<int>(handle); }

// A report must never sit on a standard descriptor: with standard input
// closed it would be opened as descriptor 0, and the DS prompt would then
// read the report itself.
int awayFromStandardStreams(int fd) {
    if (fd > STDERR_FILENO) {
        return fd;
    }
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

// A named pipe is read once its writer has come, as cat reads it. The pipe
// is never opened a second time: a writer that came first may already have
// written everything and gone, leaving its bytes in this one open pipe, and
// a second open would wait forever for another (or open a file put in the
// pipe's place). Poll reports input, or the hang-up of a writer that came
// and went, only once a writer has opened it since this open.
bool waitForWriter(int fd) {
    pollfd wait{fd, POLLIN, 0};
    for (;;) {
        int ready = ::poll(&wait, 1, -1);
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

}  // namespace

Handle openExclusive(const std::string& name, std::string& why) {
    // O_NONBLOCK keeps the open of a device that may never answer from
    // waiting forever; a named pipe is waited for below, as cat would.
    int fd = ::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) != 0) {
        ::close(fd);
        fd = -1;
    }
    if (fd >= 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        why = IS_DIRECTORY;
        return NO_HANDLE;
    }
    if (fd >= 0) {
        fd = awayFromStandardStreams(fd);
    }
    if (fd >= 0 && S_ISFIFO(info.st_mode) && !waitForWriter(fd)) {
        int failure = errno;
        ::close(fd);
        fd = -1;
        errno = failure;
    }
    if (fd < 0) {
        why = errno == ENOENT ? std::string(NOT_FOUND) : std::strerror(errno);
        return NO_HANDLE;
    }
    // The lock keeps a second ravitol (or any process that locks) off the
    // report while this one reads it. A file system that cannot lock at all
    // does not stop the run; only another holder of the lock does.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        why = IN_USE;
        ::close(fd);
        return NO_HANDLE;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return fd;
}

bool exists(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0;
}

Handle standardInput() { return STDIN_FILENO; }

void closeFile(Handle handle) { ::close(toFd(handle)); }

std::ptrdiff_t readSome(Handle handle, char* buffer, std::size_t size, std::string& why) {
    for (;;) {
        ssize_t count = ::read(toFd(handle), buffer, size);
        if (count >= 0) {
            return count;
        }
        if (errno == EINTR) {
            continue;
        }
        // Standard input may come non-blocking from whoever started us: wait
        // for it rather than take "not yet" for a failure.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd wait{toFd(handle), POLLIN, 0};
            ::poll(&wait, 1, -1);
            continue;
        }
        why = std::strerror(errno);
        return -1;
    }
}

bool writeAll(Stream stream, std::string_view bytes, std::string& why) {
    int fd = stream == Stream::error ? STDERR_FILENO : STDOUT_FILENO;
    while (!bytes.empty()) {
        ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            why = std::strerror(errno);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

namespace {

int descriptorOf(Stream stream) {
    switch (stream) {
        case Stream::input:
            return STDIN_FILENO;
        case Stream::output:
            return STDOUT_FILENO;
        case Stream::error:
            return STDERR_FILENO;
    }
    return -1;
}

}  // namespace

bool isTerminal(Stream stream) { return ::isatty(descriptorOf(stream)) == 1; }

bool isPipe(Stream stream) {
    struct stat info {};
    return ::fstat(descriptorOf(stream), &info) == 0 &&
           (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

bool isFolder(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool listFolder(const std::string& folder, std::vector<std::string>& files, std::string& why) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        why = errno == ENOENT ? std::string(NOT_FOUND) : std::strerror(errno);
        return false;
    }
    const std::string prefix = folder.ends_with('/') ? folder : folder + '/';
    while (const dirent* entry = ::readdir(listing)) {
        std::string path = prefix + entry->d_name;
        // Regular files (or links to them): a named pipe or a device found
        // in a folder could keep the run waiting for ever. An entry that
        // cannot be looked at (a link to nothing, a loop) is kept, so that
        // the opening of it says why it is not read.
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) {
            files.push_back(std::move(path));
        }
    }
    ::closedir(listing);
    return true;
}

}  // namespace ravitol::platform
