# A Debian package of the two programs and their manual pages:
# `cpack -G DEB` in the build folder. Its Depends come from dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME "embrith-tools")
set(CPACK_PACKAGE_VENDOR "Embrith")
set(CPACK_PACKAGE_CONTACT "Embrith maintainers <embrith@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "operator's tools for the Embrith BBS role-playing game")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "The SysOp's tools for Embrith, a multi-player role-playing game on a\n"
    "bulletin-board system: embsetup, a full-screen setup and editor program\n"
    "for the game's seven data files, and embupdat, the batch update of the\n"
    "player base.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

include(CPack)

# The package's contents and dependencies, checked from a package built in a
# folder of its own so that the build folder stays as it was.
if(EMBRITH_TESTS)
  add_test(NAME package_contents
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-package ${CMAKE_BINARY_DIR})
endif()
