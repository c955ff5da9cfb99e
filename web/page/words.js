// How the page writes figures and makes elements, shared by its parts.
/* exported RavitolWords */
const RavitolWords = (() => {
    "use strict";

    const MB = 1048576;
    const GB = 1024 * MB;

    // Grouped by hand: the first toLocaleString loads the locale data, which
    // costs more than the whole run.
    const grouped = (n) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ",");

    // A size as the legend and the bar give it: "409.6 MB", "2608 MB".
    const inMb = (n) => {
        const mb = n / MB;
        return (mb >= 100 ? mb.toFixed(0) : mb.toFixed(1)).replace(/\.0$/, "") + " MB";
    };

    // A limit of the program in the words its advice uses: "2 GB", "3250 MB".
    const size = (n) => (n % GB === 0 ? n / GB + " GB" : n % MB === 0 ? n / MB + " MB" : grouped(n) + " bytes");

    function make(namespace, tag, attributes, children) {
        const made = namespace ? document.createElementNS(namespace, tag) : document.createElement(tag);
        for (const [name, value] of Object.entries(attributes || {})) {
            made.setAttribute(name, value);
        }
        made.append(...children);
        return made;
    }
    const element = (tag, attributes, ...children) => make(null, tag, attributes, children);
    const svgElement = (tag, attributes, ...children) => make("http://www.w3.org/2000/svg", tag, attributes, children);

    return { grouped, inMb, size, element, svgElement };
})();
