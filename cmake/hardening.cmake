# Hardening of the Linux programs, as Debian builds its own: position-independent, read-only
# relocations bound at start, stack protector and clash protection, fortified libc calls, and
# on x86-64 control-flow protection. The .exe keeps the linker's DYNAMIC_BASE and NX_COMPAT.
#
# project_hardening is an INTERFACE target, like project_warnings: each of the project's
# programs and the libraries they link take it, and a target that is no program (the
# preloaded library of the fault tests) simply does not. Elsewhere it is empty.
include(CheckCXXCompilerFlag)

option(PRIME_FACTORS_HARDEN "Build the Linux programs hardened" ON)
add_library(project_hardening INTERFACE)
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT PRIME_FACTORS_HARDEN
   OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()

# -fPIE for every object, the libraries' too: they only go into programs, and CMake's -fPIC
# for a library would keep its functions from being inlined into each other.
target_compile_options(project_hardening INTERFACE -fPIE)
target_link_options(project_hardening INTERFACE -pie)

target_compile_options(project_hardening INTERFACE -fstack-protector-strong)
# Fortification needs the optimiser: not in a Debug build.
target_compile_definitions(project_hardening INTERFACE
                           $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
check_cxx_compiler_flag(-fstack-clash-protection PRIME_FACTORS_HAVE_STACK_CLASH_PROTECTION)
if(PRIME_FACTORS_HAVE_STACK_CLASH_PROTECTION)
  target_compile_options(project_hardening INTERFACE -fstack-clash-protection)
endif()
if(PRIME_FACTORS_ARCHITECTURE STREQUAL "x86_64")
  check_cxx_compiler_flag(-fcf-protection PRIME_FACTORS_HAVE_CF_PROTECTION)
  if(PRIME_FACTORS_HAVE_CF_PROTECTION)
    target_compile_options(project_hardening INTERFACE -fcf-protection)
  endif()
endif()
target_link_options(project_hardening INTERFACE LINKER:-z,relro LINKER:-z,now)
