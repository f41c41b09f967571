# Run by cpack after it packed: CPack writes each member of a .deb (debian-binary and the two
# tar files) with the mode its temporary file got from the builder's umask. Each header's mode
# field becomes 100644, as dpkg-deb writes it, in place. The ar headers are ASCII at known
# places: "!<arch>\n", then per member 60 bytes with the mode at 40 and the size at 48, then
# the member, padded to an even size.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(WRITE "${package}.mode" "100644  ")
  file(SIZE "${package}" size)
  set(header 8)
  while(header LESS size)
    math(EXPR mode_at "${header} + 40")
    math(EXPR size_at "${header} + 48")
    file(READ "${package}" member_size OFFSET ${size_at} LIMIT 10)
    string(STRIP "${member_size}" member_size)
    if(NOT member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${header}")
    endif()
    execute_process(COMMAND dd "if=${package}.mode" "of=${package}" bs=1 seek=${mode_at}
                            conv=notrunc status=none COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR header "${header} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
  file(REMOVE "${package}.mode")
endforeach()
