# cmake -P script run by ctest: configures, builds and runs consumer_subdirectory, a
# project that takes orvadel in with add_subdirectory (its configure step checks what
# orvadel defined), then requires that no compilation of the build used -Werror.
cmake_minimum_required(VERSION 3.20)

foreach(var ORVADEL_SOURCE_DIR WORK_DIR GENERATOR C_COMPILER CXX_COMPILER)
  if("${${var}}" STREQUAL "")
    message(FATAL_ERROR "check_subdirectory.cmake needs -D${var}=...")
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
run("configure the add_subdirectory consumer" "${CMAKE_COMMAND}"
    -S "${ORVADEL_SOURCE_DIR}/tests/install/consumer_subdirectory" -B "${WORK_DIR}"
    ${generator_args} "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
    "-DORVADEL_SOURCE_DIR=${ORVADEL_SOURCE_DIR}")
run("build the add_subdirectory consumer" "${CMAKE_COMMAND}" --build "${WORK_DIR}" --parallel 4)

file(READ "${WORK_DIR}/compile_commands.json" commands)
if(commands MATCHES "-Werror")
  message(FATAL_ERROR "a compilation of the add_subdirectory consumer used -Werror:\n${commands}")
endif()
if(NOT commands MATCHES "src/tide/step2\\.cpp" OR NOT commands MATCHES "warns\\.cpp")
  message(FATAL_ERROR "the compilations of orvadel and of the consumer are not all listed:\n${commands}")
endif()

run("run the add_subdirectory consumer" "${WORK_DIR}/consumer")
string(STRIP "${run_output}" run_output)
message(STATUS "add_subdirectory consumer: ${run_output}")
