# Hardening of the Linux programs, as Debian builds its own: position-independent, read-only
# relocations bound at start, stack protector and clash protection, fortified libc calls, and
# on x86-64 control-flow protection. The .exe keeps the linker's DYNAMIC_BASE and NX_COMPAT.
include(CheckCXXCompilerFlag)

option(PRIME_FACTORS_HARDEN "Build the Linux programs hardened" ON)
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT PRIME_FACTORS_HARDEN
   OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()

# -fPIE for every object, the libraries' too: they only go into programs, and CMake's -fPIC
# for a library would keep its functions from being inlined into each other.
add_compile_options(-fPIE)
add_link_options(-pie)

add_compile_options(-fstack-protector-strong)
# Fortification needs the optimiser: not in a Debug build.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
check_cxx_compiler_flag(-fstack-clash-protection PRIME_FACTORS_HAVE_STACK_CLASH_PROTECTION)
if(PRIME_FACTORS_HAVE_STACK_CLASH_PROTECTION)
  add_compile_options(-fstack-clash-protection)
endif()
if(PRIME_FACTORS_ARCHITECTURE STREQUAL "x86_64")
  check_cxx_compiler_flag(-fcf-protection PRIME_FACTORS_HAVE_CF_PROTECTION)
  if(PRIME_FACTORS_HAVE_CF_PROTECTION)
    add_compile_options(-fcf-protection)
  endif()
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)
