// The recommended settings and the server's files they belong in: the one
// table that the recommendations print, the check compares against, the
// CSV's columns come from and the page's labels are read from.
#pragma once

#include "figures/figures.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ravitol {

// The four files of the server that the advice edits, each known by how its
// name ends.
enum class FileKind { startupNcf, autoexecNcf, ndsdbIni, autoexecBat };

inline constexpr std::array<std::string_view, 4> FILE_KIND_NAMES{{
    "startup.ncf",
    "autoexec.ncf",
    "_ndsdb.ini",
    "autoexec.bat",
}};
inline constexpr std::size_t FILE_KIND_COUNT = FILE_KIND_NAMES.size();

// The kind a name ends in, without regard to case; nothing for another name.
std::optional<FileKind> fileKindOf(std::string_view name);

// "startup.ncf", "autoexec.ncf", "_ndsdb.ini" or "autoexec.bat".
std::string_view fileKindName(FileKind kind);

// The four names in their order, joined by ", ".
std::string fileKindList();

// The parts of the recommendations an administrator copies as a whole.
enum class CopyBlock { none, consoleCommands, ndsdbIni, serverOption };

// How a value is written in its file.
enum class ValueRule { number, onOff, trueFalse };

struct Setting {
    CopyBlock block;
    FileKind file;          // the file the advice puts it in
    std::string_view name;  // as printed, lower case with single blanks
    ValueRule rule;
    std::uint32_t MemoryFigures::*figure = nullptr;  // the recommended value, or
    std::string_view fixedValue = {};                // this text
    // A column of the table for a setting made from a figure, and its
    // heading on the page; empty for the fixed ones.
    std::string_view csvColumn = {};
    std::string_view heading = {};
};

inline constexpr std::array<Setting, 13> SETTINGS{{
    {.block = CopyBlock::consoleCommands,
     .file = FileKind::startupNcf,
     .name = "auto tune server memory",
     .rule = ValueRule::onOff,
     .fixedValue = "off"},
    {.block = CopyBlock::consoleCommands,
     .file = FileKind::startupNcf,
     .name = "file cache maximum size",
     .rule = ValueRule::number,
     .figure = &MemoryFigures::fileCacheMax,
     .csvColumn = "file_cache_maximum_size",
     .heading = "File cache maximum"},
    {.block = CopyBlock::consoleCommands,
     .file = FileKind::startupNcf,
     .name = "fs cache pool minimum pages",
     .rule = ValueRule::number,
     .figure = &MemoryFigures::minPages,
     .csvColumn = "fs_cache_pool_minimum_pages",
     .heading = "Minimum pages"},
    {.block = CopyBlock::consoleCommands,
     .file = FileKind::startupNcf,
     .name = "fs cache pool desired pages",
     .rule = ValueRule::number,
     .figure = &MemoryFigures::desiredPages,
     .csvColumn = "fs_cache_pool_desired_pages",
     .heading = "Desired pages"},
    {.block = CopyBlock::consoleCommands,
     .file = FileKind::startupNcf,
     .name = "fs cache pool lots of pages",
     .rule = ValueRule::number,
     .figure = &MemoryFigures::lotsPages,
     .csvColumn = "fs_cache_pool_lots_of_pages",
     .heading = "Lots of pages"},
    {.block = CopyBlock::consoleCommands,
     .file = FileKind::startupNcf,
     .name = "vm cache pool percentage",
     .rule = ValueRule::number,
     .fixedValue = "5"},
    {.block = CopyBlock::consoleCommands,
     .file = FileKind::startupNcf,
     .name = "vm cache pool maximum pages percentage",
     .rule = ValueRule::number,
     .fixedValue = "5"},
    {.block = CopyBlock::ndsdbIni,
     .file = FileKind::ndsdbIni,
     .name = "cache",
     .rule = ValueRule::number,
     .figure = &MemoryFigures::dsFootprint,
     .csvColumn = "ds_cache",
     .heading = "DS cache"},
    {.block = CopyBlock::ndsdbIni,
     .file = FileKind::ndsdbIni,
     .name = "cacheadjustinterval",
     .rule = ValueRule::number,
     .fixedValue = "15"},
    {.block = CopyBlock::ndsdbIni,
     .file = FileKind::ndsdbIni,
     .name = "cachecleanupinterval",
     .rule = ValueRule::number,
     .fixedValue = "15"},
    {.block = CopyBlock::ndsdbIni,
     .file = FileKind::ndsdbIni,
     .name = "blockcachepercent",
     .rule = ValueRule::number,
     .fixedValue = "50"},
    {.block = CopyBlock::ndsdbIni,
     .file = FileKind::ndsdbIni,
     .name = "preallocatecache",
     .rule = ValueRule::trueFalse,
     .fixedValue = "true"},
    // The server's -u option is written without "=": -u1073741824.
    {.block = CopyBlock::serverOption,
     .file = FileKind::autoexecBat,
     .name = "-u",
     .rule = ValueRule::number,
     .figure = &MemoryFigures::uas},
}};
inline constexpr std::size_t SETTING_COUNT = SETTINGS.size();

// The recommended value, from the settings as the calculation left them.
std::string recommendedValue(const Setting& setting, const MemoryFigures& settings);

// The line as the recommendations print and copy it: "set file cache
// maximum size=2176843776", "cache=100663296", "-u1073741824". With no
// value, the setting alone ("set auto tune server memory").
std::string advisedLine(const Setting& setting, std::string_view value);

}  // namespace ravitol
