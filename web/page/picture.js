// The picture: the physical memory as one bar, divided as the calculation
// divides it, with a legend that gives each part's exact bytes.
/* global RavitolWords */
/* exported RavitolPicture */
const RavitolPicture = (() => {
    "use strict";

    const $ = (id) => document.getElementById(id);
    const { grouped, inMb, element, svgElement } = RavitolWords;
    const HEIGHT = 40;
    // Roughly the width of a label's character and its margins, in pixels.
    const CHARACTER = 8;
    const MARGIN = 12;
    let drawn = null;

    function parts(figures, settings) {
        const list = [
            { key: "kept", label: "Kept back (a tenth)", bytes: settings.keptBack },
            { key: "nlm", label: "NLM footprint", bytes: figures.nlmFootprint },
        ];
        if (settings.uasCounted) {
            list.push({ key: "uas", label: "User address space", bytes: figures.uas });
        }
        list.push({ key: "cache", label: "File cache maximum", bytes: settings.fileCacheMax });
        const used = list.reduce((sum, part) => sum + part.bytes, 0);
        if (used < figures.physMemory) {
            list.push({ key: "rest", label: "Left over", bytes: figures.physMemory - used });
        }
        return { list, used };
    }

    // The bar is drawn at the size it is shown, one unit a pixel, so that its
    // labels are never squeezed; it is drawn again when its width changes.
    function drawBar() {
        const { figures, list, used } = drawn;
        // Parts that take more than the memory are drawn whole, the bar
        // scaled to them, with the memory's end marked.
        const whole = Math.max(figures.physMemory, used);
        const svg = $("memory");
        const width = Math.max(Math.round(svg.getBoundingClientRect().width), 100);
        svg.setAttribute("viewBox", "0 0 " + width + " " + HEIGHT);
        svg.querySelectorAll("rect, text").forEach((old) => old.remove());
        let at = 0;
        for (const part of list) {
            const left = Math.min(at, width);
            at += (part.bytes / whole) * width;
            const right = Math.min(at, width);
            svg.append(
                svgElement("rect", {
                    x: left.toFixed(3),
                    y: 0,
                    width: (right - left).toFixed(3),
                    height: HEIGHT,
                    class: "part part-" + part.key,
                    "data-bytes": part.bytes,
                })
            );
            const label = inMb(part.bytes);
            if (right - left > label.length * CHARACTER + MARGIN) {
                svg.append(
                    svgElement(
                        "text",
                        { x: ((left + right) / 2).toFixed(1), y: HEIGHT / 2, class: "part-label on-" + part.key },
                        label
                    )
                );
            }
        }
        if (used > figures.physMemory) {
            const end = ((figures.physMemory / whole) * width).toFixed(1);
            svg.append(svgElement("line", { x1: end, x2: end, y1: 0, y2: HEIGHT, class: "memory-end" }));
        }
        svg.dataset.width = width;
    }

    function draw(report) {
        const { figures, settings } = report;
        const { list, used } = parts(figures, settings);
        drawn = { figures, list, used };
        drawBar();
        const legend = $("legend");
        legend.replaceChildren();
        for (const part of list) {
            legend.append(
                element(
                    "li",
                    { "data-key": part.key },
                    element("span", { class: "swatch part-" + part.key, "aria-hidden": "true" }),
                    element("span", { class: "legend-name" }, part.label),
                    element("span", { class: "legend-size" }, inMb(part.bytes)),
                    element("span", { class: "legend-bytes" }, grouped(part.bytes) + " bytes")
                )
            );
        }
        $("memory-total").textContent =
            "Physical memory: " + inMb(figures.physMemory) + " (" + grouped(figures.physMemory) + " bytes)";
        $("memory-overflow").hidden = used <= figures.physMemory;
        return used > figures.physMemory;
    }

    new ResizeObserver(() => {
        if (drawn && !$("settings").hidden) {
            drawBar();
        }
    }).observe($("memory"));

    return { draw };
})();
