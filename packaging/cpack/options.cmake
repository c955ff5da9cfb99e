# Read by cpack before each generator runs: every time written into the
# packages is the last commit's, and zip entries' local times are UTC, so
# two builds of one commit give the same bytes wherever they are made.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git log -1 --format=%ct
    WORKING_DIRECTORY "${CPACK_RAVITOL_SOURCE_DIR}"
    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_status ERROR_QUIET)
  if(git_status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
  else()
    message(WARNING "Not a git checkout and SOURCE_DATE_EPOCH unset: "
      "the packages carry the build's own file times")
  endif()
endif()
set(ENV{TZ} UTC0)
