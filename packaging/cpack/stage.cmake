# Runs on the staged tree before cpack archives it: drops what a generator
# must not carry and gives every file a fixed mode and the commit's time.
if(CPACK_GENERATOR STREQUAL "DEB")
  # A Debian package states its licence in the copyright file only.
  file(GLOB_RECURSE licences "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/LICENSE")
  list(FILTER licences INCLUDE REGEX "/doc/ravitol/LICENSE$")
  if(licences)
    file(REMOVE ${licences})
  endif()
endif()

# Folders that cpack makes itself follow the builder's umask.
execute_process(COMMAND chmod -R go-w .
  WORKING_DIRECTORY "${CPACK_TEMPORARY_INSTALL_DIRECTORY}"
  RESULT_VARIABLE chmod_status)
if(NOT chmod_status EQUAL 0)
  message(FATAL_ERROR "Could not set the staged files' modes: ${chmod_status}")
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(
    COMMAND find . -exec touch -h -d @$ENV{SOURCE_DATE_EPOCH} {} +
    WORKING_DIRECTORY "${CPACK_TEMPORARY_INSTALL_DIRECTORY}"
    RESULT_VARIABLE touch_status)
  if(NOT touch_status EQUAL 0)
    message(FATAL_ERROR "Could not set the staged files' times: ${touch_status}")
  endif()
endif()
