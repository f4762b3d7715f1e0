# A Debian package of the two programs, their manual pages, the copyright
# file and the changelog: `cpack -G DEB` in the build folder. Its Depends
# come from dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME "embrith-tools")
set(CPACK_PACKAGE_VENDOR "Embrith")
# The project's own identity, the one its commits are made under.
set(CPACK_PACKAGE_CONTACT
    "Seed 8607c844 maintainers <maintainers@users.noreply.c-seed-8607c844.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "operator's tools for the Embrith BBS role-playing game")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "The SysOp's tools for Embrith, a multi-player role-playing game on a\n"
    "bulletin-board system: embsetup, a full-screen setup and editor program\n"
    "for the game's seven data files, and embupdat, the batch update of the\n"
    "player base.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# Tools that edit a game's files, not a game: they go to /usr/bin, which is
# on every PATH (root's and a BBS service account's too, unlike /usr/games),
# and their manual pages stay in sections 1 and 5.
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

# The copyright file and the changelog are made from LICENSE and NEWS when
# the package is made, in CPack's staging folder, so that their wording is
# checked there and not at every configure.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_docs.cmake)
set(CPACK_EMBRITH_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_EMBRITH_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})

include(CPack)

# The package's contents and dependencies, checked from a package built in a
# folder of its own so that the build folder stays as it was.
if(EMBRITH_TESTS)
  embrith_find_program(LINTIAN_EXECUTABLE lintian lintian)
  add_test(NAME package_contents
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-package ${CMAKE_BINARY_DIR})
endif()
