# The table of paths, factoring/paths.txt, as the build and the tests read it: the names of this
# build's architecture, which paths it has, what each needs, which of them this build compiled,
# which of those a CPU with given flags runs, and the emulated CPUs with the paths each must
# find. The tests expect the paths that are both built and run by the CPU: a path switched off
# (-DPRIME_FACTORS_HAVE_AVX2=OFF) or that the compiler does not take is expected nowhere.
#
#   PRIME_FACTORS_ARCHITECTURE   this build's architecture as the table names it (x86_64, i686,
#                                aarch64), from CMAKE_SYSTEM_PROCESSOR and the table's arch rows
#   PRIME_FACTORS_DEB_ARCHITECTURE
#                                the same as Debian names it (amd64, i386, arm64)
#   PRIME_FACTORS_ALL_PATHS      the names of every path of the table, in its order
#   PRIME_FACTORS_CALLGRIND_ARCHITECTURE
#                                the architecture whose builds callgrind counts (the callgrind
#                                row), the one of the instruction limits
#   prime_factors_paths(OUT)     of those, the ones for this architecture
#   prime_factors_path_needs(NAME OUT)
#                                the CPU flags the path needs, as /proc/cpuinfo names them; empty
#                                for a path that runs always
#   prime_factors_path_step(NAME OUT)
#                                the table primes one step of the path's walk tests
#   prime_factors_built_paths(OUT)
#                                of this architecture's paths, the ones factoring/CMakeLists.txt
#                                compiled into the library; only after add_subdirectory(factoring)
#   prime_factors_built_of(NAMES OUT)
#                                of the paths NAMES, those this build compiled, in their order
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
#   prime_factors_chosen_by_emulated_cpus(ARCHITECTURE OUT)
#                                the paths that the table's cpu rows of ARCHITECTURE choose (the
#                                last of each RUNS), whatever this build has
#
# Reading the table also checks it: where an architecture has cpu rows, one of them must run the
# portable path (the first) alone, or nothing would run that path as a whole program and count
# the program's instructions on it.
set(PRIME_FACTORS_PATHS_TABLE ${CMAKE_CURRENT_LIST_DIR}/../factoring/paths.txt)
cmake_path(NORMAL_PATH PRIME_FACTORS_PATHS_TABLE)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PRIME_FACTORS_PATHS_TABLE})
file(STRINGS ${PRIME_FACTORS_PATHS_TABLE} prime_factors_path_rows REGEX "^path[ \t]")
file(STRINGS ${PRIME_FACTORS_PATHS_TABLE} prime_factors_cpu_rows REGEX "^cpu[ \t]")
file(STRINGS ${PRIME_FACTORS_PATHS_TABLE} prime_factors_arch_rows REGEX "^arch[ \t]")
file(STRINGS ${PRIME_FACTORS_PATHS_TABLE} prime_factors_callgrind_row REGEX "^callgrind[ \t]")
string(REGEX REPLACE "^callgrind[ \t]+([^ \t]+).*" "\\1" PRIME_FACTORS_CALLGRIND_ARCHITECTURE
       "${prime_factors_callgrind_row}")

# The fields of a row, which whitespace separates; a comma-separated field becomes a list.
macro(prime_factors_row_fields row)
  string(REGEX REPLACE "[ \t]+" ";" fields "${row}")
  list(GET fields 1 field_1)
  list(GET fields 2 field_2)
  list(GET fields 3 field_3)
  string(REPLACE "," ";" field_2_list "${field_2}")
  string(REPLACE "," ";" field_3_list "${field_3}")
endmacro()

# The portable path is the table's first.
function(prime_factors_check_portable_rows)
  list(GET prime_factors_path_rows 0 row)
  prime_factors_row_fields("${row}")
  set(portable ${field_1})
  set(emulated "")
  set(with_portable "")
  foreach(row IN LISTS prime_factors_cpu_rows)
    prime_factors_row_fields("${row}")
    list(APPEND emulated ${field_1})
    if(field_3 STREQUAL portable)
      list(APPEND with_portable ${field_1})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES emulated)
  foreach(architecture IN LISTS emulated)
    if(NOT architecture IN_LIST with_portable)
      message(FATAL_ERROR "factoring/paths.txt: no cpu row of ${architecture} has RUNS "
                          "${portable} alone, so nothing runs the ${portable} path as a whole "
                          "program or counts the program's instructions on it: keep a row of a "
                          "CPU that chooses it (an older model where a path was added that the "
                          "row's CPU runs)")
    endif()
  endforeach()
endfunction()
prime_factors_check_portable_rows()

set(PRIME_FACTORS_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
set(PRIME_FACTORS_DEB_ARCHITECTURE "")
foreach(row IN LISTS prime_factors_arch_rows)
  prime_factors_row_fields("${row}")
  if(CMAKE_SYSTEM_PROCESSOR IN_LIST field_3_list)
    set(PRIME_FACTORS_ARCHITECTURE ${field_1})
    set(PRIME_FACTORS_DEB_ARCHITECTURE ${field_2})
  endif()
endforeach()
if(NOT PRIME_FACTORS_DEB_ARCHITECTURE)
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE PRIME_FACTORS_DEB_ARCHITECTURE
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()

set(PRIME_FACTORS_ALL_PATHS "")
foreach(row IN LISTS prime_factors_path_rows)
  prime_factors_row_fields("${row}")
  list(APPEND PRIME_FACTORS_ALL_PATHS ${field_1})
  list(GET fields 4 prime_factors_step_of_${field_1})
  set(prime_factors_architectures_of_${field_1} ${field_2_list})
  if(field_3 STREQUAL "always")
    set(prime_factors_needs_of_${field_1} "")
  else()
    set(prime_factors_needs_of_${field_1} ${field_3_list})
  endif()
endforeach()

function(prime_factors_paths out)
  set(names "")
  foreach(name IN LISTS PRIME_FACTORS_ALL_PATHS)
    set(architectures ${prime_factors_architectures_of_${name}})
    if(architectures STREQUAL "any" OR PRIME_FACTORS_ARCHITECTURE IN_LIST architectures)
      list(APPEND names ${name})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

function(prime_factors_path_needs name out)
  set(${out} ${prime_factors_needs_of_${name}} PARENT_SCOPE)
endfunction()

function(prime_factors_path_step name out)
  set(${out} ${prime_factors_step_of_${name}} PARENT_SCOPE)
endfunction()

# factoring/CMakeLists.txt records each path whose sources it adds to the library.
function(prime_factors_built_paths out)
  get_property(built GLOBAL PROPERTY PRIME_FACTORS_BUILT_PATHS)
  if(NOT built)
    message(FATAL_ERROR "prime_factors_built_paths() before factoring/CMakeLists.txt")
  endif()
  set(${out} ${built} PARENT_SCOPE)
endfunction()

function(prime_factors_built_of names out)
  prime_factors_built_paths(built)
  set(kept "")
  foreach(name IN LISTS names)
    if(name IN_LIST built)
      list(APPEND kept ${name})
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

function(prime_factors_expected_paths flags out)
  prime_factors_built_paths(built)
  set(runs "")
  foreach(name IN LISTS built)
    set(has_all TRUE)
    foreach(flag IN LISTS prime_factors_needs_of_${name})
      if(NOT flag IN_LIST flags)
        set(has_all FALSE)
      endif()
    endforeach()
    if(has_all)
      list(APPEND runs ${name})
    endif()
  endforeach()
  list(JOIN runs ", " text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(prime_factors_emulated_cpus out)
  set(cpus "")
  foreach(row IN LISTS prime_factors_cpu_rows)
    prime_factors_row_fields("${row}")
    if(field_1 STREQUAL PRIME_FACTORS_ARCHITECTURE)
      prime_factors_built_of("${field_3_list}" built_runs)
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

function(prime_factors_chosen_by_emulated_cpus architecture out)
  set(chosen "")
  foreach(row IN LISTS prime_factors_cpu_rows)
    prime_factors_row_fields("${row}")
    if(field_1 STREQUAL architecture)
      list(GET field_3_list -1 last)
      list(APPEND chosen ${last})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES chosen)
  set(${out} ${chosen} PARENT_SCOPE)
endfunction()
