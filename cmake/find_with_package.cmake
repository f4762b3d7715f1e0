# Finding what a part of the build needs, or stopping with the name of the
# Debian package to install (scripts/install-deps installs them all).

# Sets variable to the first of the names found as a program.
function(embrith_find_program variable package)
  find_program(${variable} NAMES ${ARGN})
  if(NOT ${variable})
    list(GET ARGN 0 name)
    message(FATAL_ERROR
            "${name} not found: install the Debian package ${package} (scripts/install-deps)")
  endif()
endfunction()

# Stops unless found is true: what was looked for is in the package.
function(embrith_require found what package)
  if(NOT ${found})
    message(FATAL_ERROR
            "${what} not found: install the Debian package ${package} (scripts/install-deps)")
  endif()
endfunction()
