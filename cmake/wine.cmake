# Included by tests/CMakeLists.txt when the tests run under Wine: starts the
# prefix and the server once, before the table, so each case takes a
# fraction of a second, and gives every test that needs them the fixture.
# The unit tests are listed before any test runs, so on a new prefix the
# first listing makes the prefix: it gets the time that takes.
get_filename_component(wine_dir "${RAVITOL_WINE}" DIRECTORY)
find_program(RAVITOL_WINESERVER NAMES wineserver wineserver64 HINTS ${wine_dir} /usr/lib/wine)
# The listing's server ends a few seconds after its last program: wait for
# it, then start one that stays until the table has been idle for 30 s.
# Wine's own processes keep the output they were started with open as long
# as the server lives, so they get a log file rather than CTest's pipe.
add_test(NAME wine/warm_up
  COMMAND sh -c [[
    server=$1; shift
    { timeout 60 "$server" -w; "$server" -p30 || :; "$@" wineboot --init; } \
      </dev/null >wine-warm-up.log 2>&1 || { cat wine-warm-up.log; exit 1; }
  ]] sh ${RAVITOL_WINESERVER} ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(wine/warm_up PROPERTIES FIXTURES_SETUP wine)
set(RAVITOL_TEST_PROPERTIES FIXTURES_REQUIRED wine)
set(RAVITOL_DISCOVERY_TIMEOUT 300)
