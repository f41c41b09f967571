# The man page configured from its source as the build configures it, for the docs tests to
# read the page as it is now rather than as it was at the last configure.
#
# Usage: cmake -DSOURCE_DIR=<repository> -DPROJECT_VERSION=<version> -DOUTPUT=<page>
#              -P man_page.cmake
include(${SOURCE_DIR}/packaging/changelog.cmake)
prime_factors_release_date(${SOURCE_DIR}/CHANGELOG.md PRIME_FACTORS_RELEASE_DATE)
configure_file(${SOURCE_DIR}/man/prime-factors.1.in ${OUTPUT} @ONLY)
