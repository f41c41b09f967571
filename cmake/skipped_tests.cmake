# A test whose tool is missing on this machine is not run but reported: CTest lists it as
# skipped, with the reason, and the configure step prints one line per call (a tool that
# several groups of tests need, such as groff, gives a line for each), naming the Debian
# package that brings it. With PRIME_FACTORS_REQUIRE_TESTS (CI) it is an error.
#
#   skip_tests(TOOL name PACKAGE debian-package TESTED "what it would have tested" TESTS names...)
function(skip_tests)
  cmake_parse_arguments(PARSE_ARGV 0 skip "" "TOOL;PACKAGE;TESTED" "TESTS")
  set(reason "not tested without ${skip_TOOL}: ${skip_TESTED} (apt-get install ${skip_PACKAGE})")
  if(PRIME_FACTORS_REQUIRE_TESTS)
    message(FATAL_ERROR "Every test is required (PRIME_FACTORS_REQUIRE_TESTS), but ${reason}")
  endif()
  message(STATUS "Skipped: ${reason}")
  foreach(name IN LISTS skip_TESTS)
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "skipped: ${reason}")
    set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "^skipped: ")
  endforeach()
endfunction()
