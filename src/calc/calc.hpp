// The settings calculation: from the five acquired figures to the file cache,
// cache pool and DS cache settings. Pure: no input or output.
#pragma once

#include "figures/figures.hpp"

#include <cstdint>

namespace ravitol {

inline constexpr std::uint32_t LARGE_MACHINE = 3250 * MB;
inline constexpr std::uint32_t PAGE_BYTES = 4096;
inline constexpr std::uint32_t CACHE_STEP = 4 * MB;
inline constexpr std::uint32_t MAX_MIN_PAGES = 655360;
inline constexpr std::uint32_t DS_CACHE_CEILING = 768 * MB;

// The steps by which the settings are reached, for a caller that shows how.
struct SettingsWorking {
    std::uint32_t keptBack = 0;       // the tenth of the physical memory held back
    std::uint32_t usable = 0;         // the rest of it
    bool uasCounted = false;          // a machine of 3250 MB or more: the UAS is taken off too
    std::int64_t cacheBytes = 0;      // usable less the NLM footprint (and UAS), before the floor
    std::int64_t poolBytes = 0;       // usable less the NLM high water (and UAS), before the floor
    std::uint32_t poolPages = 0;      // poolBytes floored at 0, in pages, before the cap
    std::uint32_t dsRoundedFrom = 0;  // the DS footprint held below 768 MB, before rounding up
};

SettingsWorking workOutSettings(const MemoryFigures& figures);

// Writes fileCacheMax, minPages, desiredPages and lotsPages, and replaces
// dsFootprint by the DS cache size.
void calculateSettings(MemoryFigures& figures);

}  // namespace ravitol
