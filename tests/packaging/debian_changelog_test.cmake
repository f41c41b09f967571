# The Debian changelog and the release date made of a fixture in CHANGELOG.md's form whose
# first section is "## Unreleased" and which has a heading that is no release between two
# releases: only the releases' items are taken, each release signed at its heading's time, and
# the release date is the newest release's, not the day of the unreleased changes.
#
# Usage: cmake -DSOURCE_DIR=<repository> -P debian_changelog_test.cmake
include(${SOURCE_DIR}/packaging/changelog.cmake)
set(fixture ${CMAKE_CURRENT_LIST_DIR}/changelog)

prime_factors_debian_changelog(${fixture}/unreleased.changelog "Maintainer <m@example.org>" made)
file(READ ${fixture}/unreleased.debian expected)
if(NOT made STREQUAL expected)
  message(FATAL_ERROR
          "The Debian changelog of unreleased.changelog differs from unreleased.debian:\n${made}")
endif()

prime_factors_release_date(${fixture}/unreleased.changelog date)
if(NOT date STREQUAL "2030-02-28")
  message(FATAL_ERROR "The release date of unreleased.changelog is ${date}, not 2030-02-28")
endif()
message(STATUS "the Debian changelog and the release date of unreleased.changelog are as expected")
