# The files Debian asks for in /usr/share/doc/prime-factors, made at configure time from the
# repository's own: copyright (machine-readable, with the text of LICENSE) and changelog.gz
# (Debian's format, from CHANGELOG.md); and the man page compressed as Debian wants it.
# Defines PRIME_FACTORS_DEBIAN_DOCS and PRIME_FACTORS_MAN_PAGE_GZ.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
find_program(GZIP_PROGRAM gzip REQUIRED)

# gzip -9n: no name and no time in the header, so the same input gives the same bytes.
function(prime_factors_gzip input output)
  execute_process(COMMAND ${GZIP_PROGRAM} -9n -c ${input} OUTPUT_FILE ${output}
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The copyright file: the license text as Debian's format indents it, "." for an empty line.
# The license proper starts at "Permission"; the title and the notice above it are left out.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
set(license_text "")
set(in_license FALSE)
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Permission ")
    set(in_license TRUE)
  endif()
  if(NOT in_license)
    continue()
  elseif(line STREQUAL "")
    string(APPEND license_text " .\n")
  else()
    string(APPEND license_text " ${line}\n")
  endif()
endforeach()
set(doc_dir ${CMAKE_CURRENT_BINARY_DIR}/doc)
file(WRITE ${doc_dir}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: prime-factors
Upstream-Contact: ${PRIME_FACTORS_MAINTAINER}

Files: *
Copyright: 2026 prime-factors developers
License: Expat

License: Expat
${license_text}")

# The day of the week of a date, as RFC 5322 names it (Zeller's congruence).
function(prime_factors_weekday year month day result)
  if(month LESS 3)
    math(EXPR month "${month} + 12")
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR h "(${day} + 13 * (${month} + 1) / 5 + ${year} % 100 + ${year} % 100 / 4 \
+ ${year} / 400 + 5 * (${year} / 100)) % 7")
  set(names Sat Sun Mon Tue Wed Thu Fri)
  list(GET names ${h} name)
  set(${result} ${name} PARENT_SCOPE)
endfunction()

# CHANGELOG.md: "## VERSION (YYYY-MM-DD HH:MM UTC)" headings, each followed by "- " items whose lines
# may continue indented.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md changelog_lines)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(changelog "")
set(trailer "")
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^## ([0-9.]+) \\(([0-9]+)-([0-9]+)-([0-9]+) ([0-9:]+) UTC\\)$")
    set(version ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_2})
    math(EXPR month "${CMAKE_MATCH_3}")
    math(EXPR day "${CMAKE_MATCH_4}")
    prime_factors_weekday(${year} ${month} ${day} weekday)
    math(EXPR month_index "${month} - 1")
    list(GET months ${month_index} month_name)
    string(APPEND changelog "${trailer}prime-factors (${version}) unstable; urgency=medium\n\n")
    set(trailer "\n -- ${PRIME_FACTORS_MAINTAINER}  ${weekday}, ${CMAKE_MATCH_4} ${month_name} \
${year} ${CMAKE_MATCH_5}:00 +0000\n\n")
  elseif(line MATCHES "^- (.*)$" AND NOT version STREQUAL "")
    string(APPEND changelog "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  +(.*)$" AND NOT version STREQUAL "")
    string(APPEND changelog "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
string(REGEX REPLACE "\n\n$" "\n" trailer "${trailer}")
string(APPEND changelog "${trailer}")
file(WRITE ${doc_dir}/changelog "${changelog}")
prime_factors_gzip(${doc_dir}/changelog ${doc_dir}/changelog.gz)
set(PRIME_FACTORS_DEBIAN_DOCS ${doc_dir}/copyright ${doc_dir}/changelog.gz)

prime_factors_gzip(${CMAKE_CURRENT_BINARY_DIR}/prime-factors.1
                   ${CMAKE_CURRENT_BINARY_DIR}/prime-factors.1.gz)
set(PRIME_FACTORS_MAN_PAGE_GZ ${CMAKE_CURRENT_BINARY_DIR}/prime-factors.1.gz)
