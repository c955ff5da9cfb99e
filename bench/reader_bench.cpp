// Microbenchmarks of the reader's hot paths: cutting lines, searching for
// key lines, and the report's number rule.
#include "acquire/number.hpp"
#include "reader/reader.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// About 16 MiB of report lines without any key, made once.
const std::string& reportFile() {
    // The lambda runs only on the first call, so the file is written once and every benchmark
    // after that reuses its path. Each of the 250000 passes writes two CRLF-ended lines, and
    // neither of them holds the key searched for below.
    static const std::string name = [] {
        std::string path = (std::filesystem::temp_directory_path() / "ravitol-bench.txt").string();
        std::ofstream out(path, std::ios::binary);
        for (int n = 0; n < 250000; ++n) {
            out << "  Segment " << n << "  base 0x00A0" << n % 10000
                << "  Code   1,234,567 bytes  owner SERVER.NLM\r\n"
                << "| Allocated       :   " << n * 4099 << " bytes | Freed 12 bytes |\r\n";
        }
        return path;
    }();
    return name;
}

void readEveryLine(benchmark::State& state) {
    std::int64_t bytes = 0;
    // Each iteration opens a fresh reader, so every pass reads the file from its start. The file's
    // size is added once per pass, so the bytes-per-second figure covers whole files.
    for (auto _ : state) {
        ravitol::TextReader reader;
        reader.openFile(reportFile());
        std::size_t total = 0;
        while (!reader.atEnd()) {
            total += reader.readLine().size();
        }
        // This keeps the summed line lengths alive, so the reads cannot be dropped as unused.
        benchmark::DoNotOptimize(total);
        bytes += static_cast<std::int64_t>(std::filesystem::file_size(reportFile()));
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(readEveryLine)->Unit(benchmark::kMillisecond);

void searchForAMissingKey(benchmark::State& state) {
    const std::array keys{ravitol::ReportKey{.text = "| NLM/VM Memory     :"}};
    std::int64_t bytes = 0;
    for (auto _ : state) {
        ravitol::TextReader reader;
        reader.openFile(reportFile());
        // The key is in no line of the file, so the search reads to the end and returns an empty
        // optional. The benchmark therefore times a complete pass.
        benchmark::DoNotOptimize(reader.nextLineWith(keys));
        bytes += static_cast<std::int64_t>(std::filesystem::file_size(reportFile()));
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(searchForAMissingKey)->Unit(benchmark::kMillisecond);

void takeNumber(benchmark::State& state) {
    for (auto _ : state) {
        // The view is made again on each iteration because takeNumber moves it forward. It skips
        // to the first digit, passes the commas, stops at the blank, and yields 612368384.
        std::string_view line = "| NLM/VM Memory     :     612,368,384 bytes                   |";
        std::uint32_t target = 0;
        benchmark::DoNotOptimize(ravitol::takeNumber(line, target));
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(takeNumber);

}  // namespace
