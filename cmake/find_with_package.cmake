# Finding what a part of the build needs, or stopping with the name of the
# Debian package to install and the command that installs it:
# scripts/install-deps, or the one that embrith_install_deps names where a
# part needs another group of its packages.

function(embrith_install_deps_command variable)
  if(embrith_install_deps)
    set(${variable} "${embrith_install_deps}" PARENT_SCOPE)
  else()
    set(${variable} "scripts/install-deps" PARENT_SCOPE)
  endif()
endfunction()

# Sets variable to the first of the names found as a program.
function(embrith_find_program variable package)
  embrith_install_deps_command(install_deps)
  find_program(${variable} NAMES ${ARGN})
  if(NOT ${variable})
    list(GET ARGN 0 name)
    message(FATAL_ERROR
            "${name} not found: install the Debian package ${package} (${install_deps})")
  endif()
endfunction()

# Stops unless found is true: what was looked for is in the package.
function(embrith_require found what package)
  embrith_install_deps_command(install_deps)
  if(NOT ${found})
    message(FATAL_ERROR
            "${what} not found: install the Debian package ${package} (${install_deps})")
  endif()
endfunction()
