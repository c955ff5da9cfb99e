// The page's service worker, registered only when the page is served from
// a web server: it keeps the page's few files, so that the page opens and
// works offline after its first visit. Each file is answered from the keep
// at once and fetched afresh behind it, so a new release is in use from the
// visit after it is published.
"use strict";

const KEEP = "ravitol-page";
const FILES = ["./", "index.html", "page.js", "page.css", "manifest.webmanifest", "icon.svg", "icon-192.png"];

self.addEventListener("install", (event) => {
    event.waitUntil(
        caches
            .open(KEEP)
            .then((keep) => keep.addAll(FILES))
            .then(() => self.skipWaiting())
    );
});

self.addEventListener("activate", (event) => {
    event.waitUntil(self.clients.claim());
});

self.addEventListener("fetch", (event) => {
    const request = event.request;
    if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) {
        return;
    }
    event.respondWith(
        caches.open(KEEP).then(async (keep) => {
            const kept = await keep.match(request, { ignoreSearch: true });
            const fresh = fetch(request)
                .then((response) => {
                    if (response.ok) {
                        keep.put(request, response.clone());
                    }
                    return response;
                })
                .catch(() => kept || Response.error());
            if (kept) {
                // The fresh copy is kept for the next visit.
                event.waitUntil(fresh.then(() => undefined));
                return kept;
            }
            return fresh;
        })
    );
});
