# cmake -P script run by ctest: configures the source tree afresh with the engine, the
# tool and the tests left out (-DORVADEL_BUILD_ENGINE=OFF), builds the target orvadel
# alone, and requires that the configure step looked for neither OpenSSL nor ERFA (no
# cache entry of either) and that liborvadel was made and needs libc and libm only.
cmake_minimum_required(VERSION 3.20)

foreach(var ORVADEL_SOURCE_DIR WORK_DIR GENERATOR C_COMPILER CXX_COMPILER READELF
            LIB_FILE_NAME)
  if("${${var}}" STREQUAL "")
    message(FATAL_ERROR "check_library_alone.cmake needs -D${var}=...")
  endif()
endforeach()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${ARGN}\n${out}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
set(generator_args -G "${GENERATOR}")
if(MAKE_PROGRAM)
  list(APPEND generator_args "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()
run("configure without the engine" "${CMAKE_COMMAND}" -S "${ORVADEL_SOURCE_DIR}"
    -B "${WORK_DIR}" ${generator_args} "-DCMAKE_C_COMPILER=${C_COMPILER}"
    "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" -DCMAKE_BUILD_TYPE=Release
    -DORVADEL_BUILD_ENGINE=OFF -DORVADEL_BUILD_TOOLS=OFF -DORVADEL_BUILD_TESTS=OFF)

file(STRINGS "${WORK_DIR}/CMakeCache.txt" looked_for REGEX "^[A-Za-z_].*(OPENSSL|OpenSSL|ERFA|erfa)")
if(looked_for)
  message(FATAL_ERROR "a build without the engine looked for OpenSSL or ERFA:\n${looked_for}")
endif()

run("build liborvadel alone" "${CMAKE_COMMAND}" --build "${WORK_DIR}" --target orvadel
    --parallel 4)
set(library "${WORK_DIR}/${LIB_FILE_NAME}")
if(NOT EXISTS "${library}")
  message(FATAL_ERROR "the build without the engine made no ${library}")
endif()

run("readelf -d ${LIB_FILE_NAME}" "${READELF}" -d "${library}")
string(REGEX MATCHALL "\\(NEEDED\\)[^[]*\\[[^]]*\\]" needed_lines "${run_output}")
set(needed "")
foreach(line ${needed_lines})
  string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" name "${line}")
  list(APPEND needed "${name}")
endforeach()
if(NOT needed)
  message(FATAL_ERROR "readelf shows no NEEDED entry of ${library}:\n${run_output}")
endif()
foreach(name ${needed})
  if(NOT name MATCHES "^lib[cm]\\.so\\.[0-9]+$")
    message(FATAL_ERROR "liborvadel built without the engine needs ${name}, where it may "
                        "need libc and libm alone (all: ${needed})")
  endif()
endforeach()
message(STATUS "liborvadel without the engine: ${LIB_FILE_NAME}, needs ${needed}")
