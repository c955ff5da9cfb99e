# Runs after each generator. CPack adds a tarball's or zip's files in the
# order the file system lists them and with the builder's owner, so such an
# archive is made again from its own contents, sorted by name, owned by
# root, with the commit's time on every entry; a .deb's members get a fixed
# mode.
function(run_checked)
  execute_process(${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not remake the archive: ${ARGN}: ${status}")
  endif()
endfunction()

if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(RAVITOL_PYTHON NAMES python3 REQUIRED)
  foreach(package IN LISTS CPACK_PACKAGE_FILES)
    run_checked(COMMAND ${RAVITOL_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/fix_ar_modes.py "${package}")
  endforeach()
endif()

# (No return() here: it would skip the post-build scripts after this one.)
set(packages "")
if(CPACK_GENERATOR MATCHES "^(TGZ|ZIP)$" AND DEFINED ENV{SOURCE_DATE_EPOCH})
  set(packages ${CPACK_PACKAGE_FILES})
endif()
foreach(package IN LISTS packages)
  set(tree "${package}.tree")
  file(REMOVE_RECURSE "${tree}")
  file(MAKE_DIRECTORY "${tree}")
  run_checked(COMMAND ${CMAKE_COMMAND} -E tar xf "${package}" WORKING_DIRECTORY "${tree}")
  run_checked(COMMAND chmod -R go-w . WORKING_DIRECTORY "${tree}")
  run_checked(COMMAND find . -exec touch -h -d @$ENV{SOURCE_DATE_EPOCH} {} +
    WORKING_DIRECTORY "${tree}")
  file(REMOVE "${package}")
  file(GLOB top_entries RELATIVE "${tree}" "${tree}/*")
  list(SORT top_entries)
  if(CPACK_GENERATOR STREQUAL "TGZ")
    run_checked(
      COMMAND tar --create --sort=name --format=gnu --mtime=@$ENV{SOURCE_DATE_EPOCH}
        --owner=0 --group=0 --numeric-owner --mode=go-w --file=- -- ${top_entries}
      COMMAND gzip -9n
      WORKING_DIRECTORY "${tree}"
      OUTPUT_FILE "${package}")
  else()
    # zip keeps the order it is given; -X leaves out the owner and the
    # extra time fields, and TZ is UTC (options.cmake) for the DOS times.
    run_checked(
      COMMAND find ${top_entries}
      COMMAND env LC_ALL=C sort
      COMMAND zip -q -X -9 -@ "${package}"
      WORKING_DIRECTORY "${tree}")
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
