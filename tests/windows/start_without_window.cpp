// Starts ravitol.exe as other programs start a console tool in the
// background (CREATE_NO_WINDOW, standard input from NUL, standard output to
// a file) and requires it to end within seconds with the expected output: a
// run nobody can see must never wait for Enter.
//
//   start_without_window RAVITOL REPORT EXPECTED_STDOUT
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr DWORD WAIT_MS = 10000;

std::string readFromStart(HANDLE file) {
    std::string bytes;
    char block[4096];
    DWORD count = 0;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    while (ReadFile(file, block, sizeof block, &count, nullptr) && count > 0) {
        bytes.append(block, count);
    }
    return bytes;
}

std::string contentsOf(const wchar_t* name) {
    HANDLE file =
        CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::string bytes = readFromStart(file);
    CloseHandle(file);
    return bytes;
}

int fail(const char* why) {
    std::fprintf(stderr, "start_without_window: %s (error %lu)\n", why, GetLastError());
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: start_without_window RAVITOL REPORT EXPECTED_STDOUT\n");
        return 2;
    }
    wchar_t folder[MAX_PATH];
    wchar_t output[MAX_PATH];
    if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"rvt", 0, output) == 0) {
        return fail("cannot make a temporary file");
    }
    // ravitol locks the report it reads, and a test run beside this one may
    // be reading the same example: this run hands it a copy of its own.
    wchar_t report[MAX_PATH];
    if (GetTempFileNameW(folder, L"rvt", 0, report) == 0 || !CopyFileW(argv[2], report, FALSE)) {
        return fail("cannot copy the report");
    }
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    // Read back through this handle, not by name: the console made for
    // ravitol may hold a copy of it a moment longer than ravitol itself.
    HANDLE file =
        CreateFileW(output, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (nul == INVALID_HANDLE_VALUE || file == INVALID_HANDLE_VALUE) {
        return fail("cannot open NUL or the output file");
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = file;
    startup.hStdError = file;
    std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\" \"" + report + L"\"";
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[1], commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &process)) {
        DeleteFileW(report);
        return fail("cannot start ravitol");
    }
    CloseHandle(nul);
    int result = 0;
    if (WaitForSingleObject(process.hProcess, WAIT_MS) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "start_without_window: ravitol still runs after %lu s\n",
                     WAIT_MS / 1000);
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
        result = 1;
    }
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    std::string written = readFromStart(file);
    CloseHandle(file);
    DeleteFileW(report);
    if (result == 0 && status != 0) {
        std::fprintf(stderr, "start_without_window: ravitol ended with status %lu\n", status);
        result = 1;
    }
    if (result == 0 && written != contentsOf(argv[3])) {
        std::fprintf(stderr, "start_without_window: the output differs from %ls:\n%s\n", argv[3],
                     written.c_str());
        result = 1;
    }
    return result;
}
