// The settings calculation.
#include "calc.hpp"

#include <algorithm>

namespace ravitol {

SettingsWorking workOutSettings(const MemoryFigures& figures) {
    SettingsWorking work;
    work.keptBack = figures.physMemory / 10;
    work.usable = figures.physMemory - work.keptBack;
    // Only on machines of 3250 MB and more does the user address space
    // compete with the cache for what is left.
    work.uasCounted = figures.physMemory >= LARGE_MACHINE;
    const std::int64_t uas = work.uasCounted ? figures.uas : 0;
    work.cacheBytes = std::int64_t{work.usable} - figures.nlmFootprint - uas;
    work.poolBytes = std::int64_t{work.usable} - figures.nlmHighWater - uas;
    // When the modules already take more than is left there is nothing to
    // give the cache: the difference is floored at zero, not wrapped into
    // the largest possible cache.
    work.poolPages =
        static_cast<std::uint32_t>(std::max<std::int64_t>(work.poolBytes, 0) / PAGE_BYTES);
    work.dsRoundedFrom = std::min(figures.dsFootprint, DS_CACHE_CEILING - 1);
    return work;
}

void calculateSettings(MemoryFigures& figures) {
    const SettingsWorking work = workOutSettings(figures);
    const auto fileCache = static_cast<std::uint32_t>(std::max<std::int64_t>(work.cacheBytes, 0));
    figures.fileCacheMax = fileCache / CACHE_STEP * CACHE_STEP;
    figures.minPages = std::min(work.poolPages, MAX_MIN_PAGES);
    figures.desiredPages = std::max(figures.desiredPages, figures.minPages);
    figures.lotsPages = std::max(figures.lotsPages, figures.minPages);
    // The DS cache is the footprint rounded up to the next 16 MB step
    // strictly above it, at most 768 MB.
    figures.dsFootprint = (work.dsRoundedFrom / SIXTEEN_MB + 1) * SIXTEEN_MB;
}

}  // namespace ravitol
