# The files Debian asks for in /usr/share/doc/prime-factors, made at configure time from the
# repository's own: copyright (machine-readable, with the text of LICENSE) and changelog.gz
# (Debian's format, from CHANGELOG.md); and the man page compressed as Debian wants it.
# Defines PRIME_FACTORS_DEBIAN_DOCS and PRIME_FACTORS_MAN_PAGE_GZ.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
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

# The Debian changelog, made of CHANGELOG.md's releases (changelog.cmake, included before).
prime_factors_debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md "${PRIME_FACTORS_MAINTAINER}"
                               changelog)
file(WRITE ${doc_dir}/changelog "${changelog}")
prime_factors_gzip(${doc_dir}/changelog ${doc_dir}/changelog.gz)
set(PRIME_FACTORS_DEBIAN_DOCS ${doc_dir}/copyright ${doc_dir}/changelog.gz)

prime_factors_gzip(${CMAKE_CURRENT_BINARY_DIR}/prime-factors.1
                   ${CMAKE_CURRENT_BINARY_DIR}/prime-factors.1.gz)
set(PRIME_FACTORS_MAN_PAGE_GZ ${CMAKE_CURRENT_BINARY_DIR}/prime-factors.1.gz)
