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

set(package_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})
set(package_build_dir ${CMAKE_BINARY_DIR}/package)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NEWS)

# Writes a file only when its content changes, so that what is made from it
# is not made again at every configure.
function(embrith_write_if_changed path content)
  if(EXISTS ${path})
    file(READ ${path} old_content)
    if(old_content STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${path} "${content}")
endfunction()

# The machine-readable copyright file, made from LICENSE: its copyright line
# and, as the licence text, every paragraph after it.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: no MIT licence with a line 'Copyright (c) YEAR HOLDER'")
endif()
set(license_copyright "${CMAKE_MATCH_1}")
# Each line indented by one space, and an empty line written as " .".
string(REPLACE "\n" "\n " license_body " ${CMAKE_MATCH_2}")
string(REPLACE "\n \n" "\n .\n" license_body "${license_body}")
embrith_write_if_changed(${package_build_dir}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}

Files: *
Copyright: ${license_copyright}
License: Expat
${license_body}
")

# Day of the week of a date, as the changelog's RFC 5322 dates name it.
function(embrith_week_day year month day out)
  set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET month_offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR number
       "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  set(names Sun Mon Tue Wed Thu Fri Sat)
  list(GET names ${number} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# The Debian changelog, made from NEWS: one entry per "Version X.Y.Z,
# YYYY-MM-DD" line, its "- " items as the entry's "  * " items. The newest
# release must be the project's version, or the package would claim another.
file(STRINGS ${PROJECT_SOURCE_DIR}/NEWS news_lines)
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(changelog "")
set(entry_trailer "")
set(newest_version "")
foreach(line IN LISTS news_lines)
  if(line MATCHES "^Version ([0-9][0-9.]*), ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    set(version ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_2})
    math(EXPR month "${CMAKE_MATCH_3}")
    set(day_text ${CMAKE_MATCH_4})
    math(EXPR day "${CMAKE_MATCH_4}")
    embrith_week_day(${year} ${month} ${day} week_day)
    math(EXPR month_index "${month} - 1")
    list(GET month_names ${month_index} month_name)
    string(APPEND changelog "${entry_trailer}"
           "${CPACK_PACKAGE_NAME} (${version}) unstable; urgency=medium\n\n")
    string(CONCAT entry_trailer "\n -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  "
           "${week_day}, ${day_text} ${month_name} ${year} 00:00:00 +0000\n\n")
    if(newest_version STREQUAL "")
      set(newest_version ${version})
    endif()
  elseif(entry_trailer STREQUAL "")
    # The lines above the first release say what the file is.
  elseif(line MATCHES "^- (.*)")
    string(APPEND changelog "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  (.*)")
    string(APPEND changelog "    ${CMAKE_MATCH_1}\n")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR
            "NEWS: an item starts with '- ' and goes on indented by two spaces: '${line}'")
  endif()
endforeach()
if(NOT newest_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR
          "NEWS: the newest release is '${newest_version}', not the project's ${PROJECT_VERSION}")
endif()
string(REGEX REPLACE "\n+$" "\n" changelog "${changelog}${entry_trailer}")
embrith_write_if_changed(${package_build_dir}/changelog "${changelog}")

# Debian has its changelogs compressed like its manual pages: gzip -9n, with
# no name or time stamp, so that the same text gives the same bytes.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
add_custom_command(OUTPUT ${package_build_dir}/changelog.gz
                   COMMAND ${GZIP_EXECUTABLE} -9n -c changelog > changelog.gz
                   DEPENDS ${package_build_dir}/changelog
                   WORKING_DIRECTORY ${package_build_dir}
                   VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${package_build_dir}/changelog.gz)
install(FILES ${package_build_dir}/copyright ${package_build_dir}/changelog.gz
        DESTINATION ${package_doc_dir})

include(CPack)

# The package's contents and dependencies, checked from a package built in a
# folder of its own so that the build folder stays as it was.
if(EMBRITH_TESTS)
  add_test(NAME package_contents
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-package ${CMAKE_BINARY_DIR})
endif()
