// The settings the check looks for, in the order the advice gives them: the
// one table that the file parsers and the comparison share.
#pragma once

#include "check.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace ravitol::check {

// How a value is written.
enum class ValueRule { number, onOff, trueFalse };

struct Setting {
    FileKind file;          // the file the advice puts it in
    std::string_view name;  // lower case, single blanks: how a line is matched
    ValueRule rule;
    std::uint32_t MemoryFigures::*figure = nullptr;  // the recommended value, or
    std::string_view fixedValue = {};                // this text
};

inline constexpr std::array<Setting, SETTING_COUNT> SETTINGS{{
    {.file = FileKind::startupNcf,
     .name = "auto tune server memory",
     .rule = ValueRule::onOff,
     .fixedValue = "off"},
    {.file = FileKind::startupNcf,
     .name = "file cache maximum size",
     .rule = ValueRule::number,
     .figure = &MemoryFigures::fileCacheMax},
    {.file = FileKind::startupNcf,
     .name = "fs cache pool minimum pages",
     .rule = ValueRule::number,
     .figure = &MemoryFigures::minPages},
    {.file = FileKind::startupNcf,
     .name = "fs cache pool desired pages",
     .rule = ValueRule::number,
     .figure = &MemoryFigures::desiredPages},
    {.file = FileKind::startupNcf,
     .name = "fs cache pool lots of pages",
     .rule = ValueRule::number,
     .figure = &MemoryFigures::lotsPages},
    {.file = FileKind::startupNcf,
     .name = "vm cache pool percentage",
     .rule = ValueRule::number,
     .fixedValue = "5"},
    {.file = FileKind::startupNcf,
     .name = "vm cache pool maximum pages percentage",
     .rule = ValueRule::number,
     .fixedValue = "5"},
    {.file = FileKind::ndsdbIni,
     .name = "cache",
     .rule = ValueRule::number,
     .figure = &MemoryFigures::dsFootprint},
    {.file = FileKind::ndsdbIni,
     .name = "cacheadjustinterval",
     .rule = ValueRule::number,
     .fixedValue = "15"},
    {.file = FileKind::ndsdbIni,
     .name = "cachecleanupinterval",
     .rule = ValueRule::number,
     .fixedValue = "15"},
    {.file = FileKind::ndsdbIni,
     .name = "blockcachepercent",
     .rule = ValueRule::number,
     .fixedValue = "50"},
    {.file = FileKind::ndsdbIni,
     .name = "preallocatecache",
     .rule = ValueRule::trueFalse,
     .fixedValue = "true"},
    {.file = FileKind::autoexecBat,
     .name = "-u",
     .rule = ValueRule::number,
     .figure = &MemoryFigures::uas},
}};

// autoexec.ncf holds the SET commands of startup.ncf, run after it.
constexpr FileKind settingsFileOf(FileKind kind) {
    return kind == FileKind::autoexecNcf ? FileKind::startupNcf : kind;
}

// Whether a value as written is the recommended one: the same number,
// leading zeros aside, or the same word without regard to case.
bool sameValue(ValueRule rule, std::string_view found, std::string_view recommended);

}  // namespace ravitol::check
