// ESLint's rules for the page's script, its host, the node runner and the
// tests: `npm run lint --prefix web/test`, which lints web/ from there, so
// the paths below are web/'s.
import js from "@eslint/js";
import globals from "globals";

export default [
    {
        ignores: ["test/node_modules/**"],
    },
    js.configs.recommended,
    {
        // The page's parts are classic scripts joined into one (web/CMakeLists.txt):
        // each names the others' objects it uses in a /* global */ comment and
        // its own in /* exported */.
        files: ["page/*.js"],
        languageOptions: { sourceType: "script", globals: globals.browser },
    },
    {
        // The host serves the page and, through require, the node runner.
        files: ["host.js"],
        languageOptions: { sourceType: "script", globals: { ...globals.browser, module: "readonly" } },
    },
    {
        files: ["**/*.mjs"],
        languageOptions: { sourceType: "module", globals: globals.node },
    },
    {
        // Functions the browser test hands to page.evaluate run in the page.
        files: ["test/browser.mjs"],
        languageOptions: { globals: globals.browser },
    },
];
