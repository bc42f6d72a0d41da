# cmake -P script run by ctest: installs the build directory into a scratch prefix, checks
# what landed there, and builds and runs the consumers that know only the prefix: of the
# library, one through find_package(orvadel 1.0 CONFIG) and one through pkg-config
# (orvadel); of the engine, a C host through find_package(orvadel 1.1 CONFIG COMPONENTS
# engine) and through pkg-config (orvadel-engine).  Then the prefix is moved (the old
# path disappears) and every consumer is built and run again, so that every path in the
# package files is shown to follow the prefix.  Consumers of the build tree's own
# package (orvadel_DIR=<build>) run first.  A build without the engine (no
# -DENGINE_LIB_FILE_NAME) installs none of the engine's files, and only the library's
# consumers are built.
cmake_minimum_required(VERSION 3.20)

set(required BUILD_DIR WORK_DIR SOURCE_DIR HEADER ENGINE_HEADER VERSION GENERATOR C_COMPILER
    CXX_COMPILER PKG_CONFIG LIBDIR INCLUDEDIR BINDIR CMAKEDIR PKGCONFIGDIR LIBRARY
    LIB_FILE_NAME SONAME_FILE_NAME LINKER_FILE_NAME DOCDIR LICENSE_FILE)
set(with_engine FALSE)
if(ENGINE_LIB_FILE_NAME)
  set(with_engine TRUE)
  list(APPEND required ENGINE_SONAME_FILE_NAME ENGINE_LINKER_FILE_NAME)
endif()
foreach(var ${required})
  if("${${var}}" STREQUAL "")
    message(FATAL_ERROR "check_install.cmake needs -D${var}=...")
  endif()
endforeach()
separate_arguments(consumer_flags UNIX_COMMAND "${CONSUMER_FLAGS}")

if(NOT EXISTS "${LIBRARY}")
  message(FATAL_ERROR "${LIBRARY} is missing: build the project (cmake --build) before this test")
endif()

# run(<description> <command>...): runs the command, stops the test with its output if it fails.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${ARGN}\n${out}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

function(expect_file path)
  if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endfunction()

function(expect_link path target)
  if(NOT IS_SYMLINK "${path}")
    message(FATAL_ERROR "${path} should be a symbolic link to ${target}")
  endif()
  file(READ_SYMLINK "${path}" got)
  if(NOT got STREQUAL target)
    message(FATAL_ERROR "${path} points to '${got}', expected '${target}'")
  endif()
endfunction()

# cmake_consumer(<project> <tag> <expected_dir> <cmake-arg>...): configures, builds and
# runs the consumer project tests/install/<project> in a fresh directory; checks that
# find_package took the package from <expected_dir>.
function(cmake_consumer project tag expected_dir)
  set(bin "${WORK_DIR}/${project}-${tag}")
  file(REMOVE_RECURSE "${bin}")
  set(generator_args -G "${GENERATOR}")
  if(MAKE_PROGRAM)
    list(APPEND generator_args "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
  endif()
  run("configure ${project} (${tag})" "${CMAKE_COMMAND}" -S "${SOURCE_DIR}/${project}" -B "${bin}"
      ${generator_args} "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_C_COMPILER=${C_COMPILER}"
      -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS=${CONSUMER_FLAGS}"
      "-DCMAKE_C_FLAGS=${CONSUMER_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CONSUMER_FLAGS}"
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
      ${ARGN})
  file(STRINGS "${bin}/CMakeCache.txt" found REGEX "^orvadel_DIR:")
  string(REGEX REPLACE "^orvadel_DIR:[A-Z]*=" "" found "${found}")
  file(REAL_PATH "${found}" found)
  file(REAL_PATH "${expected_dir}" expected)
  if(NOT found STREQUAL expected)
    message(FATAL_ERROR "${project} (${tag}) found orvadel in '${found}', expected '${expected}'")
  endif()
  run("build ${project} (${tag})" "${CMAKE_COMMAND}" --build "${bin}" --config Release)
  set(exe "${bin}/consumer")
  if(NOT EXISTS "${exe}")
    set(exe "${bin}/Release/consumer")
  endif()
  run("run ${project} (${tag})" "${exe}")
  string(STRIP "${run_output}" run_output)
  message(STATUS "find_package ${project} (${tag}): ${run_output}")
endfunction()

# pkgconfig_consumer(<module> <source> <tag> <prefix>): builds tests/install/<source> with
# the flags that pkg-config gives for <module> in the prefix and runs it.
function(pkgconfig_consumer module source tag prefix)
  set(ENV{PKG_CONFIG_PATH} "${prefix}/${PKGCONFIGDIR}")
  run("pkg-config --modversion ${module} (${tag})" "${PKG_CONFIG}" --modversion ${module})
  string(STRIP "${run_output}" modversion)
  if(NOT modversion STREQUAL VERSION)
    message(FATAL_ERROR "pkg-config reports version '${modversion}', expected '${VERSION}'")
  endif()
  foreach(var includedir libdir)
    run("pkg-config --variable=${var} (${tag})" "${PKG_CONFIG}" --variable=${var} ${module})
    string(STRIP "${run_output}" ${var})
    file(REAL_PATH "${${var}}" ${var})
  endforeach()
  file(REAL_PATH "${prefix}/${INCLUDEDIR}" want_include)
  file(REAL_PATH "${prefix}/${LIBDIR}" want_lib)
  if(NOT includedir STREQUAL want_include OR NOT libdir STREQUAL want_lib)
    message(FATAL_ERROR "${module}.pc names ${includedir} and ${libdir}, expected ${want_include} and ${want_lib}")
  endif()
  run("pkg-config --cflags --libs ${module} (${tag})" "${PKG_CONFIG}" --cflags --libs ${module})
  string(STRIP "${run_output}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(exe "${WORK_DIR}/pkgconfig-${module}-${tag}")
  run("compile pkg-config ${module} consumer (${tag})" "${C_COMPILER}" ${consumer_flags} -std=c99
      -Wall -Wextra -Werror "${SOURCE_DIR}/${source}" ${flags} -lm
      "-Wl,-rpath,${libdir}" -o "${exe}")
  run("run pkg-config ${module} consumer (${tag})" "${exe}")
  string(STRIP "${run_output}" run_output)
  message(STATUS "pkg-config ${module} consumer (${tag}): ${run_output}")
endfunction()

# Both consumers of each library, against a package at <dir> or a prefix.
function(all_cmake_consumers tag expected_dir)
  cmake_consumer(consumer_cmake ${tag} "${expected_dir}" ${ARGN})
  if(with_engine)
    cmake_consumer(consumer_engine ${tag} "${expected_dir}" ${ARGN})
  endif()
endfunction()
function(all_pkgconfig_consumers tag prefix)
  pkgconfig_consumer(orvadel consumer_pkgconfig.c ${tag} "${prefix}")
  if(with_engine)
    pkgconfig_consumer(orvadel-engine consumer_engine.c ${tag} "${prefix}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# The build tree's own package.
all_cmake_consumers(build-tree "${BUILD_DIR}" "-Dorvadel_DIR=${BUILD_DIR}")

# Install and look at the prefix.
set(prefix "${WORK_DIR}/prefix")
set(config_args "")
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
run("cmake --install" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" ${config_args})

expect_file("${prefix}/${INCLUDEDIR}/orvadel.h")
file(SHA256 "${HEADER}" header_source)
file(SHA256 "${prefix}/${INCLUDEDIR}/orvadel.h" header_installed)
if(NOT header_source STREQUAL header_installed)
  message(FATAL_ERROR "the installed orvadel.h differs from ${HEADER}")
endif()
# The licence goes with the files it covers.
expect_file("${prefix}/${DOCDIR}/LICENSE")
file(SHA256 "${LICENSE_FILE}" license_source)
file(SHA256 "${prefix}/${DOCDIR}/LICENSE" license_installed)
if(NOT license_source STREQUAL license_installed)
  message(FATAL_ERROR "the installed LICENSE differs from ${LICENSE_FILE}")
endif()
expect_file("${prefix}/${LIBDIR}/${LIB_FILE_NAME}")
if(IS_SYMLINK "${prefix}/${LIBDIR}/${LIB_FILE_NAME}")
  message(FATAL_ERROR "${LIB_FILE_NAME} should be the library itself, not a link")
endif()
expect_link("${prefix}/${LIBDIR}/${SONAME_FILE_NAME}" "${LIB_FILE_NAME}")
expect_link("${prefix}/${LIBDIR}/${LINKER_FILE_NAME}" "${SONAME_FILE_NAME}")
foreach(f orvadelConfig.cmake orvadelConfigVersion.cmake orvadelTargets.cmake)
  expect_file("${prefix}/${CMAKEDIR}/${f}")
endforeach()
expect_file("${prefix}/${PKGCONFIGDIR}/orvadel.pc")
set(engine_files "${prefix}/${INCLUDEDIR}/orvadel/engine.h"
    "${prefix}/${CMAKEDIR}/orvadelEngineTargets.cmake" "${prefix}/${PKGCONFIGDIR}/orvadel-engine.pc")
if(with_engine)
  foreach(f ${engine_files})
    expect_file("${f}")
  endforeach()
  file(SHA256 "${ENGINE_HEADER}" header_source)
  file(SHA256 "${prefix}/${INCLUDEDIR}/orvadel/engine.h" header_installed)
  if(NOT header_source STREQUAL header_installed)
    message(FATAL_ERROR "the installed orvadel/engine.h differs from ${ENGINE_HEADER}")
  endif()
  expect_file("${prefix}/${LIBDIR}/${ENGINE_LIB_FILE_NAME}")
  expect_link("${prefix}/${LIBDIR}/${ENGINE_SONAME_FILE_NAME}" "${ENGINE_LIB_FILE_NAME}")
  expect_link("${prefix}/${LIBDIR}/${ENGINE_LINKER_FILE_NAME}" "${ENGINE_SONAME_FILE_NAME}")
else()
  foreach(f ${engine_files})
    if(EXISTS "${f}")
      message(FATAL_ERROR "a build without the engine installed ${f}")
    endif()
  endforeach()
endif()
if(TOOL_FILE_NAME)
  expect_file("${prefix}/${BINDIR}/${TOOL_FILE_NAME}")
endif()

# The installed package, first where it was installed.
all_cmake_consumers(installed "${prefix}/${CMAKEDIR}" "-DCMAKE_PREFIX_PATH=${prefix}")
all_pkgconfig_consumers(installed "${prefix}")

# A component the package does not have is not found.
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}/consumer_engine"
    -B "${WORK_DIR}/consumer-wants-no-such-component" -G "${GENERATOR}"
    "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_PREFIX_PATH=${prefix}"
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
    -DORVADEL_MORE_COMPONENTS=no_such_component
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0 OR NOT out MATCHES "no_such_component")
  message(FATAL_ERROR "find_package(orvadel COMPONENTS no_such_component) should fail:\n${out}")
endif()

# SameMajorVersion: 1.0 was accepted above; 0.9 and 2.0 must be refused.
foreach(wanted 0.9 2.0)
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}/consumer_cmake"
      -B "${WORK_DIR}/consumer-wants-${wanted}" -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
      "-DCMAKE_PREFIX_PATH=${prefix}" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
      -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF "-DORVADEL_WANTED_VERSION=${wanted}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0 OR NOT out MATCHES "compatible with requested version \"${wanted}\"")
    message(FATAL_ERROR "find_package(orvadel ${wanted}) should be refused by version ${VERSION}:\n${out}")
  endif()
endforeach()

# Move the prefix; nothing may still point at the old path.
set(moved "${WORK_DIR}/elsewhere/orvadel-${VERSION}")
file(MAKE_DIRECTORY "${WORK_DIR}/elsewhere")
file(RENAME "${prefix}" "${moved}")
if(EXISTS "${prefix}")
  message(FATAL_ERROR "${prefix} still exists after the move")
endif()
all_cmake_consumers(moved "${moved}/${CMAKEDIR}" "-DCMAKE_PREFIX_PATH=${moved}")
all_pkgconfig_consumers(moved "${moved}")
if(TOOL_FILE_NAME)
  run("installed tool after the move" "${moved}/${BINDIR}/${TOOL_FILE_NAME}" --version)
  string(STRIP "${run_output}" run_output)
  if(NOT run_output STREQUAL "orvadel ${VERSION}")
    message(FATAL_ERROR "the installed tool reports '${run_output}', expected 'orvadel ${VERSION}'")
  endif()
  message(STATUS "installed tool: ${run_output}")
endif()
