# What the build takes from CHANGELOG.md: the Debian changelog made of its releases, and the
# date of the newest release, which the man page carries. Used at configure time and, by the
# test of the conversion, in script mode (cmake -P), so it needs no project.
#
# CHANGELOG.md: "## VERSION (YYYY-MM-DD HH:MM UTC)" headings, each followed by "- " items whose
# lines may continue indented. Any other "## " heading, such as "## Unreleased", starts a
# section that is not a release: its items belong to no version and are left out.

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

set(PRIME_FACTORS_RELEASE_HEADING
    "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9]+)-([0-9]+)-([0-9]+) ([0-9:]+) UTC\\)$")

# Sets result to the text of debian/changelog made from the Markdown changelog's releases,
# newest first, each signed by maintainer at its heading's time.
function(prime_factors_debian_changelog changelog_md maintainer result)
  # The lines become the elements of a list, in which a ";" would split a line and an unmatched
  # "[" would join it to the next: both brackets and ";" stand in as placeholders meanwhile.
  file(READ ${changelog_md} text)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open-bracket>" text "${text}")
  string(REPLACE "]" "<close-bracket>" text "${text}")
  string(REPLACE "\n" ";" changelog_lines "${text}")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(changelog "")
  set(trailer "")
  set(in_release FALSE)
  foreach(line IN LISTS changelog_lines)
    if(line MATCHES "${PRIME_FACTORS_RELEASE_HEADING}")
      set(in_release TRUE)
      set(version ${CMAKE_MATCH_1})
      set(year ${CMAKE_MATCH_2})
      math(EXPR month "${CMAKE_MATCH_3}")
      math(EXPR day "${CMAKE_MATCH_4}")
      prime_factors_weekday(${year} ${month} ${day} weekday)
      math(EXPR month_index "${month} - 1")
      list(GET months ${month_index} month_name)
      string(APPEND changelog "${trailer}prime-factors (${version}) unstable; urgency=medium\n\n")
      set(trailer "\n -- ${maintainer}  ${weekday}, ${CMAKE_MATCH_4} ${month_name} \
${year} ${CMAKE_MATCH_5}:00 +0000\n\n")
    elseif(line MATCHES "^## ")
      set(in_release FALSE)
    elseif(in_release AND line MATCHES "^- (.*)$")
      string(APPEND changelog "  * ${CMAKE_MATCH_1}\n")
    elseif(in_release AND line MATCHES "^  +(.*)$")
      string(APPEND changelog "    ${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
  string(REGEX REPLACE "\n\n$" "\n" trailer "${trailer}")
  string(APPEND changelog "${trailer}")
  string(REPLACE "<semicolon>" ";" changelog "${changelog}")
  string(REPLACE "<open-bracket>" "[" changelog "${changelog}")
  string(REPLACE "<close-bracket>" "]" changelog "${changelog}")
  set(${result} "${changelog}" PARENT_SCOPE)
endfunction()

# Sets result to the date (YYYY-MM-DD) of the newest release, the first release heading; a
# changelog without one is an error.
function(prime_factors_release_date changelog_md result)
  file(STRINGS ${changelog_md} changelog_lines REGEX "^## ")
  foreach(line IN LISTS changelog_lines)
    if(line MATCHES "${PRIME_FACTORS_RELEASE_HEADING}")
      set(${result} "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR
          "${changelog_md} has no release heading \"## VERSION (YYYY-MM-DD HH:MM UTC)\"")
endfunction()
