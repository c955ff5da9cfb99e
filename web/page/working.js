// The working behind each setting, in words, with the figures, the steps
// and the limits filled in from the program's own calculation.
/* global RavitolWords */
/* exported RavitolWorking */
const RavitolWorking = (() => {
    "use strict";

    const $ = (id) => document.getElementById(id);
    const { grouped, size, element } = RavitolWords;

    function explain(report) {
        const f = Object.assign({}, report.figures, report.settings);
        const t = report.thresholds;
        const list = $("explanation");
        list.replaceChildren();
        const n = (value) => element("span", { class: "num" }, grouped(value));
        const step = (...parts) => element("p", {}, ...parts);
        const note = (text) => element("p", { class: "applied" }, text);
        const uasWords = () =>
            f.uasCounted
                ? [" − user address space ", n(f.uas), ", taken off as the server has " + size(t.largeMachine) + " or more"]
                : [" (the user address space is not counted below " + size(t.largeMachine) + ")"];
        const item = (title, setting, ...body) =>
            list.append(element("li", {}, element("h3", {}, title, element("code", {}, setting)), ...body));

        item(
            "Memory to share out",
            "",
            step(
                "A tenth of the physical memory is kept back for the server itself: ",
                n(f.physMemory),
                " ÷ 10 = ",
                n(f.keptBack),
                " (rounded down), leaving ",
                n(f.usable),
                " bytes."
            )
        );
        const cacheBody = [
            step(
                "What is left once the modules are loaded: ",
                n(f.usable),
                " − NLM footprint ",
                n(f.nlmFootprint),
                ...uasWords(),
                ". That gives ",
                n(f.cacheBytes),
                " bytes."
            ),
        ];
        if (f.cacheBytes < 0) {
            cacheBody.push(note("Floor: the modules take more than is left, so the cache gets nothing (0)."));
        }
        cacheBody.push(
            step(
                "Rounded down to a whole number of ",
                n(t.cacheStep),
                "-byte (" + size(t.cacheStep) + ") steps: ",
                n(f.fileCacheMax),
                "."
            )
        );
        if (f.cacheBytes >= 0 && f.cacheBytes !== f.fileCacheMax) {
            cacheBody.push(note("Rounding: " + grouped(f.cacheBytes - f.fileCacheMax) + " bytes dropped."));
        }
        item("File cache maximum size", report.lines.fileCacheMax, ...cacheBody);

        const poolBody = [
            step(
                "The same, measured from the NLM high water mark: ",
                n(f.usable),
                " − NLM high water mark ",
                n(f.nlmHighWater),
                ...uasWords(),
                ". That gives ",
                n(f.poolBytes),
                " bytes, or ",
                n(f.poolPages),
                " pages of ",
                n(t.pageBytes),
                " bytes (rounded down)."
            ),
        ];
        if (f.poolBytes < 0) {
            poolBody.push(note("Floor: the high water mark takes more than is left, so no pages (0)."));
        }
        if (f.poolPages > t.maxMinPages) {
            poolBody.push(note("Cap: at most " + grouped(t.maxMinPages) + " pages."));
        }
        item("FS cache pool minimum pages", report.lines.minPages, ...poolBody);

        const floorWords = size(t.pagesFloor * t.pageBytes);
        item(
            "FS cache pool desired and lots of pages",
            report.lines.desiredPages,
            step("The larger of the minimum pages, ", n(f.minPages), ", and ", n(t.pagesFloor), "."),
            f.desiredPages === t.pagesFloor && f.minPages < t.pagesFloor
                ? note("Floor: never fewer than " + grouped(t.pagesFloor) + " pages (" + floorWords + ").")
                : note("The minimum pages, being above the floor of " + grouped(t.pagesFloor) + ".")
        );

        const dsBody = [];
        if (f.dsRoundedFrom !== f.dsFootprint) {
            dsBody.push(
                note(
                    "Cap: the DS footprint " +
                        grouped(f.dsFootprint) +
                        " is taken as " +
                        grouped(f.dsRoundedFrom) +
                        ", so the cache is at most " +
                        size(t.dsCeiling) +
                        "."
                )
            );
        }
        dsBody.push(
            step(
                "The DS footprint ",
                n(f.dsRoundedFrom),
                " rounded up to the next multiple of ",
                n(t.dsStep),
                " (" + size(t.dsStep) + ") strictly above it: ",
                n(f.dsCache),
                "."
            )
        );
        item("DS cache in ndsdb.ini", report.lines.dsCache, ...dsBody);
        item(
            "User address space on the server line",
            report.lines.uas,
            step("The user address space as the report or the form gave it: ", n(f.uas), " bytes.")
        );
    }

    return { explain };
})();
