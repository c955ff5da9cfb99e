# What `cmake --install` puts where, and the packages CPack makes from it: a
# .deb and a tarball on Linux, a zip on Windows. Every version string comes
# from project(VERSION); every file time from the last commit.

include(GNUInstallDirs)

set(RAVITOL_SUMMARY "Memory-tuning recommendations for a NetWare file server")
set(RAVITOL_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR}/../packaging)
cmake_path(NORMAL_PATH RAVITOL_PACKAGING_DIR)

# The same installed bytes whatever the umask of whoever builds them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  # A quad for the resource and the manifest, which have no room for words.
  set(RAVITOL_VERSION_TWEAK 0)
  if(PROJECT_VERSION_TWEAK)
    set(RAVITOL_VERSION_TWEAK ${PROJECT_VERSION_TWEAK})
  endif()
  set(RAVITOL_VERSION_QUAD
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${RAVITOL_VERSION_TWEAK}")
  string(REPLACE "." "," RAVITOL_VERSION_COMMAS ${RAVITOL_VERSION_QUAD})
  set(RAVITOL_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/ravitol.manifest)
  configure_file(${RAVITOL_PACKAGING_DIR}/windows/ravitol.manifest.in ${RAVITOL_MANIFEST} @ONLY)
  configure_file(${RAVITOL_PACKAGING_DIR}/windows/ravitol.rc.in
    ${CMAKE_CURRENT_BINARY_DIR}/ravitol.rc @ONLY)
  set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/ravitol.rc
    APPEND PROPERTY OBJECT_DEPENDS ${RAVITOL_MANIFEST})

  # The resource is compiled apart from the program's sources: windres takes
  # none of the compiler's warning options.
  enable_language(RC)
  add_library(ravitol_resource OBJECT ${CMAKE_CURRENT_BINARY_DIR}/ravitol.rc)
  target_sources(ravitol PRIVATE $<TARGET_OBJECTS:ravitol_resource>)
  # Shipped without symbols, and without a link time in its header, so that
  # two builds of one commit are the same file.
  target_link_options(ravitol PRIVATE -s LINKER:--no-insert-timestamp)

  # The zip unpacks to one folder: ravitol.exe beside its README, licence and
  # samples, the texts with the line ends Notepad expects.
  configure_file(${RAVITOL_PACKAGING_DIR}/windows/README.txt.in
    ${CMAKE_CURRENT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${CMAKE_SOURCE_DIR}/LICENSE
    ${CMAKE_CURRENT_BINARY_DIR}/LICENSE @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS ravitol RUNTIME DESTINATION .)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE
    DESTINATION .)
  install(DIRECTORY examples/ DESTINATION examples)
elseif(NOT EMSCRIPTEN)
  # The manual page and the Debian changelog are installed compressed, as
  # Debian wants them; -n keeps the build time out of the gzip header.
  configure_file(man/ravitol.1.in ${CMAKE_CURRENT_BINARY_DIR}/ravitol.1 @ONLY)
  configure_file(${RAVITOL_PACKAGING_DIR}/debian/changelog.in
    ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
  find_program(RAVITOL_GZIP gzip REQUIRED)
  foreach(document ravitol.1 changelog)
    add_custom_command(OUTPUT ${document}.gz
      COMMAND ${RAVITOL_GZIP} -9nkf ${document}
      DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${document}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      VERBATIM)
  endforeach()
  add_custom_target(ravitol_documents ALL
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/ravitol.1.gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)

  # Debian's hardening: a read-only global offset table once loaded.
  target_link_options(ravitol PRIVATE LINKER:-z,relro,-z,now)
  # libstdc++ and libgcc linked in: a run is over in a few milliseconds, and
  # binding the shared ones at start cost 0.7 ms of it and 1.3 MiB of its
  # memory. Sanitized builds keep them shared: their run-time libraries
  # stand in for operator new and delete.
  if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    target_link_options(ravitol PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  install(TARGETS ravitol RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ravitol.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md LICENSE ${RAVITOL_PACKAGING_DIR}/debian/copyright
    ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()

if(RAVITOL_TESTS)
  find_program(RAVITOL_PYTHON NAMES python3 HINTS /usr/bin REQUIRED)
  if(WIN32)
    add_test(NAME package/version_resource
      COMMAND ${RAVITOL_PYTHON} ${RAVITOL_PACKAGING_DIR}/windows/check_resource.py
        $<TARGET_FILE:ravitol> ${PROJECT_VERSION})
  elseif(NOT EMSCRIPTEN)
    find_program(RAVITOL_MANDOC mandoc)
    if(RAVITOL_MANDOC)
      add_test(NAME package/man_page_lint
        COMMAND ${RAVITOL_MANDOC} -T lint ${CMAKE_CURRENT_BINARY_DIR}/ravitol.1)
    endif()
  endif()
endif()

set(CPACK_PACKAGE_NAME ravitol)
set(CPACK_PACKAGE_VENDOR "The ravitol developers")
set(CPACK_PACKAGE_CONTACT "The ravitol developers <ravitol@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${RAVITOL_SUMMARY})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
elseif(EMSCRIPTEN)
  # The web zip holds the page alone, which opens by double-click.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME web)
  set(CPACK_COMPONENTS_ALL web)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
else()
  set(CPACK_GENERATOR DEB TGZ)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION "ravitol takes five figures about a NetWare server (physical memory,
NLM/VM footprint, NLM high-water mark, user address space and the footprint
of DS.NLM), scanned from the server's segment statistics report or typed at
the keyboard, and prints the console SET commands, the DS cache settings and
the server's -u option to apply.")

# The cpack-time scripts: one fixes the time and zone every archive is made
# in, one sets the staged files' times, and after each package one remakes
# an archive in a fixed order and one writes SHA256SUMS.
set(CPACK_RAVITOL_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${RAVITOL_PACKAGING_DIR}/cpack/options.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${RAVITOL_PACKAGING_DIR}/cpack/stage.cmake)
set(CPACK_POST_BUILD_SCRIPTS
  ${RAVITOL_PACKAGING_DIR}/cpack/repack.cmake ${RAVITOL_PACKAGING_DIR}/cpack/checksums.cmake)

include(CPack)
