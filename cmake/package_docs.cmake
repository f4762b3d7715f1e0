# Run by CPack in its staging folder, before the package is made: the
# package's copyright file from LICENSE and its changelog from NEWS, in the
# package's documentation folder. A LICENSE or NEWS that does not read as
# expected stops the package with the reason.
set(doc_dir ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_EMBRITH_DOC_DIR})
file(MAKE_DIRECTORY ${doc_dir})

# The machine-readable copyright file, made from LICENSE: its copyright line
# and, as the licence text, every paragraph after it.
file(READ ${CPACK_EMBRITH_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: no MIT licence with a line 'Copyright (c) YEAR HOLDER'")
endif()
set(license_copyright "${CMAKE_MATCH_1}")
# Each line indented by one space, and an empty line written as " .".
string(REPLACE "\n" "\n " license_body " ${CMAKE_MATCH_2}")
string(REPLACE "\n \n" "\n .\n" license_body "${license_body}")
file(WRITE ${doc_dir}/copyright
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
file(STRINGS ${CPACK_EMBRITH_SOURCE_DIR}/NEWS news_lines)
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
if(NOT newest_version STREQUAL CPACK_PACKAGE_VERSION)
  message(FATAL_ERROR
          "NEWS: the newest release is '${newest_version}', not the project's ${CPACK_PACKAGE_VERSION}")
endif()
string(REGEX REPLACE "\n+$" "\n" changelog "${changelog}${entry_trailer}")
file(WRITE ${doc_dir}/changelog "${changelog}")

# Debian has its changelogs compressed like its manual pages: gzip -9n, with
# no name or time stamp, so that the same text gives the same bytes.
execute_process(COMMAND gzip -9n changelog WORKING_DIRECTORY ${doc_dir}
                RESULT_VARIABLE gzip_status)
if(NOT gzip_status EQUAL 0)
  message(FATAL_ERROR "gzip of the changelog failed: ${gzip_status}")
endif()
