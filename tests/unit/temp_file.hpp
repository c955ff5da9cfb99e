// Files a test writes and removes, in a folder of this process's own.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace ravitol {

// A folder of this process's own, made afresh under a name no other run
// holds, so that two test runs side by side never touch each other's files.
class RunFolder {
public:
    RunFolder() {
        std::random_device random;
        do {
            path_ = std::filesystem::temp_directory_path() /
                    ("ravitol-test-" + std::to_string(random()) + std::to_string(random()));
        } while (!std::filesystem::create_directory(path_));
    }
    ~RunFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A file holding the given bytes for the length of a test.
class TempFile {
public:
    explicit TempFile(const std::string& bytes) {
        static const RunFolder folder;
        static int count = 0;
        path_ = folder.path() / ("file-" + std::to_string(++count));
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~TempFile() { std::filesystem::remove(path_); }
    std::string name() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace ravitol
