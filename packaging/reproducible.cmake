# Reproducible artifacts: every time stamp in the .exe and in the packages is SOURCE_DATE_EPOCH,
# taken from the environment when set, else from the last commit. CPack and the MinGW-w64
# linker take it from the environment; the packages get SHA256SUMS beside them.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(source_date_epoch $ENV{SOURCE_DATE_EPOCH})
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE source_date_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
if(NOT source_date_epoch MATCHES "^[0-9]+$")
  set(source_date_epoch 315532800)  # 1980-01-01, the earliest time a .zip can hold
  message(STATUS "Neither SOURCE_DATE_EPOCH nor a git commit: the packages date from 1980")
endif()
set(PRIME_FACTORS_SOURCE_DATE_EPOCH ${source_date_epoch} CACHE INTERNAL "")

# The PE header's time stamp.
if(WIN32)
  set_property(TARGET prime-factors PROPERTY CXX_LINKER_LAUNCHER
               ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${source_date_epoch})
endif()

# cpack reads this before it packs, in its own process, and runs the script after.
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack_project.cmake.in
               ${CMAKE_CURRENT_BINARY_DIR}/cpack_project.cmake.gen @ONLY)
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/cpack_project.cmake
     INPUT ${CMAKE_CURRENT_BINARY_DIR}/cpack_project.cmake.gen)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack_project.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/staged_modes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_member_modes.cmake
                             ${CMAKE_CURRENT_LIST_DIR}/sha256sums.cmake)
