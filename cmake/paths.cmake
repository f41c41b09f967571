# The table of paths, factoring/paths.txt, as the build and the tests read it: which paths
# this architecture has, which of them this build compiled, which of those a CPU with given
# flags runs, and the emulated CPUs with the paths each must find. The tests expect the paths
# that are both built and run by the CPU: a path switched off (-DPRIME_FACTORS_HAVE_AVX2=OFF) or
# that the compiler does not take is expected nowhere.
#
#   PRIME_FACTORS_ARCHITECTURE   this build's architecture as the table names it
#   prime_factors_paths(OUT)     the names of the table's paths for this architecture, in the
#                                table's order
#   prime_factors_built_paths(OUT)
#                                of those, the ones factoring/CMakeLists.txt compiled into the
#                                library; only after add_subdirectory(factoring)
#   prime_factors_expected_paths(FLAGS OUT)
#                                "portable, avx2": the built paths a CPU with FLAGS (a list of
#                                /proc/cpuinfo flags) runs, as the verifier reports them
#   prime_factors_emulated_cpus(OUT)
#                                the emulated CPUs of this architecture, each "QEMU_CPU|RUNS"
#                                with RUNS narrowed to the built paths
#   prime_factors_emulated_cpu(ENTRY QEMU_CPU RUNS MODEL LABEL)
#                                the fields of one of those: its QEMU_CPU and RUNS, the CPU's
#                                model (QEMU_CPU without its changes of features) and its
#                                tests' label (the model in lower case)
set(PRIME_FACTORS_PATHS_TABLE ${CMAKE_CURRENT_LIST_DIR}/../factoring/paths.txt)
cmake_path(NORMAL_PATH PRIME_FACTORS_PATHS_TABLE)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PRIME_FACTORS_PATHS_TABLE})
file(STRINGS ${PRIME_FACTORS_PATHS_TABLE} prime_factors_path_rows REGEX "^path[ \t]")
file(STRINGS ${PRIME_FACTORS_PATHS_TABLE} prime_factors_cpu_rows REGEX "^cpu[ \t]")

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(PRIME_FACTORS_ARCHITECTURE x86_64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
  set(PRIME_FACTORS_ARCHITECTURE i686)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  set(PRIME_FACTORS_ARCHITECTURE aarch64)
else()
  set(PRIME_FACTORS_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
endif()

# The fields of a row, which whitespace separates; a comma-separated field becomes a list.
macro(prime_factors_row_fields row)
  string(REGEX REPLACE "[ \t]+" ";" fields "${row}")
  list(GET fields 1 field_1)
  list(GET fields 2 field_2)
  list(GET fields 3 field_3)
endmacro()

function(prime_factors_paths out)
  set(names "")
  foreach(row IN LISTS prime_factors_path_rows)
    prime_factors_row_fields("${row}")
    string(REPLACE "," ";" architectures "${field_2}")
    if(field_2 STREQUAL "any" OR PRIME_FACTORS_ARCHITECTURE IN_LIST architectures)
      list(APPEND names ${field_1})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# factoring/CMakeLists.txt records each path whose sources it adds to the library.
function(prime_factors_built_paths out)
  get_property(built GLOBAL PROPERTY PRIME_FACTORS_BUILT_PATHS)
  if(NOT built)
    message(FATAL_ERROR "prime_factors_built_paths() before factoring/CMakeLists.txt")
  endif()
  set(${out} ${built} PARENT_SCOPE)
endfunction()

function(prime_factors_expected_paths flags out)
  prime_factors_built_paths(built)
  set(runs "")
  foreach(row IN LISTS prime_factors_path_rows)
    prime_factors_row_fields("${row}")
    if(NOT field_1 IN_LIST built)
      continue()
    endif()
    set(has_all TRUE)
    if(NOT field_3 STREQUAL "always")
      string(REPLACE "," ";" needs "${field_3}")
      foreach(flag IN LISTS needs)
        if(NOT flag IN_LIST flags)
          set(has_all FALSE)
        endif()
      endforeach()
    endif()
    if(has_all)
      list(APPEND runs ${field_1})
    endif()
  endforeach()
  list(JOIN runs ", " text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(prime_factors_emulated_cpus out)
  prime_factors_built_paths(built)
  set(cpus "")
  foreach(row IN LISTS prime_factors_cpu_rows)
    prime_factors_row_fields("${row}")
    if(field_1 STREQUAL PRIME_FACTORS_ARCHITECTURE)
      string(REPLACE "," ";" runs "${field_3}")
      set(built_runs "")
      foreach(name IN LISTS runs)
        if(name IN_LIST built)
          list(APPEND built_runs ${name})
        endif()
      endforeach()
      list(JOIN built_runs "," built_runs)
      list(APPEND cpus "${field_2}|${built_runs}")
    endif()
  endforeach()
  set(${out} ${cpus} PARENT_SCOPE)
endfunction()

function(prime_factors_emulated_cpu entry qemu_cpu runs model label)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 cpu)
  list(GET entry 1 cpu_runs)
  string(REGEX REPLACE ",.*" "" cpu_model "${cpu}")
  string(TOLOWER "${cpu_model}" cpu_label)
  set(${qemu_cpu} "${cpu}" PARENT_SCOPE)
  set(${runs} "${cpu_runs}" PARENT_SCOPE)
  set(${model} "${cpu_model}" PARENT_SCOPE)
  set(${label} "${cpu_label}" PARENT_SCOPE)
endfunction()
