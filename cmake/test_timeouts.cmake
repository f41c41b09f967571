# Each test's time-out, a few times its usual run time, so that a test that hangs fails in about
# that time rather than at CTest's default of 1500 s. The tests that run the factoring code also
# bound each step they take and name the one that hangs: the verifier (verify/watchdog.h), the
# path tests (tests/path_test.h), the end-to-end suites and the counting scripts; this is the
# bound of the rest, and of all of a test.
#
#   test_timeout(SECONDS usual TESTS names...)
#
# usual: the test's time in the slowest build of the presets that runs it (a Debug build under
# the sanitizers, the .exe under wine, a program under qemu), on 15 cores, rounded up; the
# time-out is PRIME_FACTORS_TIMEOUT_MARGIN times that, for a machine with 2 cores or a busy one.
set(PRIME_FACTORS_TIMEOUT_MARGIN 5)

# The time-out of a test whose usual time is usual, also for gtest_discover_tests' PROPERTIES.
function(timeout_of usual result)
  math(EXPR seconds "${usual} * ${PRIME_FACTORS_TIMEOUT_MARGIN}")
  set(${result} ${seconds} PARENT_SCOPE)
endfunction()

function(test_timeout)
  cmake_parse_arguments(PARSE_ARGV 0 timeout "" "SECONDS" "TESTS")
  timeout_of(${timeout_SECONDS} seconds)
  set_tests_properties(${timeout_TESTS} PROPERTIES TIMEOUT ${seconds})
endfunction()
