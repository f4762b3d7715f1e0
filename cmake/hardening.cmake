# The hardening that Debian's hardening=+all gives, in every build: position
# independent programs, a stack protector, stack clash protection and
# control-flow protection where the compiler and the processor have them,
# the fortified C library calls in optimized builds, and relocations made
# read-only at start-up (-z relro -z now). A flag the caller's own flags
# already set (the package build's) is not given again, so no setting of
# theirs is fought.
include(CheckCXXCompilerFlag)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

set(embrith_given_flags "${CMAKE_CXX_FLAGS} ${CMAKE_C_FLAGS} $ENV{CPPFLAGS}")
foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "EMBRITH_HAS${flag}" has_flag)
  check_cxx_compiler_flag(${flag} ${has_flag})
  if(${has_flag} AND NOT embrith_given_flags MATCHES "${flag}")
    add_compile_options(${flag})
  endif()
endforeach()
# The fortified calls need the optimizer, and stand in the sanitizers' way.
if(NOT EMBRITH_SANITIZE AND NOT embrith_given_flags MATCHES "_FORTIFY_SOURCE")
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)
