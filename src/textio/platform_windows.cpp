// Windows side of the platform interface: Win32 handles throughout, so the C
// runtime's text mode never touches a byte (no CR LF or Ctrl-Z translation),
// and the UTF-16 command line and file names, so that every name the shell
// passes opens the file it names.
#include "platform.hpp"

#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include <algorithm>

namespace ravitol::platform {

namespace {

HANDLE toWin(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

std::wstring toWide(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

std::string fromWide(std::wstring_view wide, UINT codePage) {
    if (wide.empty()) {
        return {};
    }
    // Best fit would show "ł" as "l", a name that is not the file's.
    DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* unknown = codePage == CP_UTF8 ? nullptr : "?";
    int size = WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()),
                                   nullptr, 0, unknown, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), text.data(),
                        size, unknown, nullptr);
    return text;
}

std::string describe(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return std::string(NOT_FOUND);
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return std::string(IN_USE);
        case ERROR_ACCESS_DENIED:
            return "Permission denied";
        default:
            break;
    }
    char text[256] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                          text[length - 1] == ' ' || text[length - 1] == '.')) {
        --length;
    }
    if (length == 0) {
        return "system error " + std::to_string(code);
    }
    return std::string(text, length);
}

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

bool writeHandle(HANDLE handle, std::string_view bytes, std::string& why) {
    while (!bytes.empty()) {
        // Consoles refuse very large single writes.
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 16384));
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) {
            why = describe(GetLastError());
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace

std::vector<std::string> arguments(int /*argc*/, char** /*argv*/) {
    // argv holds the command line in the ANSI code page, where a name such
    // as "raport-ł.txt" has already become another file's name.
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int i = 1; wide != nullptr && i < count; ++i) {
        result.push_back(fromWide(wide[i], CP_UTF8));
    }
    LocalFree(wide);
    return result;
}

Handle openExclusive(const std::string& name, std::string& why) {
    // No sharing: the open fails while another process has the report open,
    // and no one else can open it while ravitol reads it.
    HANDLE handle = CreateFileW(toWide(name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        DWORD attributes = GetFileAttributesW(toWide(name).c_str());
        bool isDirectory =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        why = isDirectory ? std::string(IS_DIRECTORY) : describe(code);
        return NO_HANDLE;
    }
    return reinterpret_cast<Handle>(handle);
}

bool exists(const std::string& name) {
    return GetFileAttributesW(toWide(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

Handle standardInput() { return reinterpret_cast<Handle>(GetStdHandle(STD_INPUT_HANDLE)); }

void closeFile(Handle handle) { CloseHandle(toWin(handle)); }

std::ptrdiff_t readSome(Handle handle, char* buffer, std::size_t size, std::string& why) {
    HANDLE win = toWin(handle);
    if (win == nullptr || win == INVALID_HANDLE_VALUE) {
        return 0;
    }
    // The console's own line input does the echo and editing; it hands over
    // one line per read, and nothing for a Ctrl-Z typed where a line starts,
    // which ends the input as Ctrl-D does on a POSIX terminal.
    DWORD wanted =
        static_cast<DWORD>(std::min<std::size_t>(size, isConsole(win) ? 16384 : 1 << 30));
    DWORD count = 0;
    if (!ReadFile(win, buffer, wanted, &count, nullptr)) {
        DWORD code = GetLastError();
        if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) {
            return 0;
        }
        why = describe(code);
        return -1;
    }
    return static_cast<std::ptrdiff_t>(count);
}

bool writeAll(Stream stream, std::string_view bytes, std::string& why) {
    DWORD which = stream == Stream::error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    return writeHandle(GetStdHandle(which), bytes, why);
}

std::string_view errorLineEnd() { return "\r\n"; }

namespace {

HANDLE handleOf(Stream stream) {
    return GetStdHandle(stream == Stream::input    ? STD_INPUT_HANDLE
                        : stream == Stream::output ? STD_OUTPUT_HANDLE
                                                   : STD_ERROR_HANDLE);
}

}  // namespace

bool isTerminal(Stream stream) { return isConsole(handleOf(stream)); }

bool isPipe(Stream stream) { return GetFileType(handleOf(stream)) == FILE_TYPE_PIPE; }

std::string toConsoleCodePage(std::string_view name) {
    UINT codePage = GetConsoleOutputCP();
    return fromWide(toWide(name), codePage != 0 ? codePage : GetOEMCP());
}

ConsoleFacts consoleFacts() {
    ConsoleFacts facts;
    DWORD processes[2];
    facts.processesOnConsole = GetConsoleProcessList(processes, 2);
    facts.inputIsConsole = isConsole(GetStdHandle(STD_INPUT_HANDLE));
    facts.outputIsConsole = isConsole(GetStdHandle(STD_OUTPUT_HANDLE));
    HWND window = GetConsoleWindow();
    facts.hasWindow = window != nullptr;
    facts.windowIsVisible = window != nullptr && IsWindowVisible(window);
    USEROBJECTFLAGS station{};
    facts.stationIsInteractive = GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS,
                                                           &station, sizeof station, nullptr) &&
                                 (station.dwFlags & WSF_VISIBLE) != 0;
    return facts;
}

void waitForEnterAtConsole(std::string_view line) {
    HANDLE out =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (out != INVALID_HANDLE_VALUE && in != INVALID_HANDLE_VALUE) {
        std::string why;
        std::string text(line);
        text += "\r\n";
        writeHandle(out, text, why);
        char typed[256];
        DWORD count = 0;
        ReadFile(in, typed, sizeof typed, &count, nullptr);
    }
    if (out != INVALID_HANDLE_VALUE) {
        CloseHandle(out);
    }
    if (in != INVALID_HANDLE_VALUE) {
        CloseHandle(in);
    }
}

bool isFolder(const std::string& name) {
    DWORD attributes = GetFileAttributesW(toWide(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

namespace {

// The part of a path up to and including its last separator (or drive
// colon), which the names that FindFirstFileW returns lack.
std::string folderPart(const std::string& path) {
    std::size_t end = path.find_last_of("\\/:");
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

// Calls keep(name, isFolder) for each entry that FindFirstFileW finds for the
// pattern, "." and ".." aside. False with the error code when it finds none.
template <typename Keep>
bool findEntries(const std::string& pattern, DWORD& error, Keep keep) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileExW(toWide(pattern).c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return false;
    }
    do {
        std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") {
            keep(fromWide(name, CP_UTF8), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return true;
}

}  // namespace

bool listFolder(const std::string& folder, std::vector<std::string>& files, std::string& why) {
    const std::string prefix =
        folder.empty() || folderPart(folder).size() == folder.size() ? folder : folder + '\\';
    DWORD error = 0;
    bool listed = findEntries(prefix + '*', error, [&](std::string name, bool isDirectory) {
        if (!isDirectory) {
            files.push_back(prefix + name);
        }
    });
    // An empty folder still has "." and "..", so nothing found at all is a
    // failure, unless the folder is a drive's root.
    if (!listed && error != ERROR_FILE_NOT_FOUND) {
        why = describe(error);
        return false;
    }
    return true;
}

bool expandsWildcards() { return true; }

std::vector<std::string> matchWildcards(const std::string& pattern) {
    const std::string prefix = folderPart(pattern);
    std::vector<std::string> names;
    DWORD error = 0;
    findEntries(pattern, error,
                [&](std::string name, bool /*isDirectory*/) { names.push_back(prefix + name); });
    return names;
}

}  // namespace ravitol::platform
