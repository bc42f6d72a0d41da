# Installation: the headers, the two shared libraries with their SONAME links, a
# relocatable CMake package with two components (orvadel: orvadel::orvadel; engine:
# orvadel::engine; find_package(orvadel 1.1 CONFIG COMPONENTS engine)) and a pkg-config
# file for each library (orvadel.pc, orvadel-engine.pc), all under the GNUInstallDirs
# paths of the prefix; the engine's parts only when it is built (ORVADEL_BUILD_ENGINE).
# The build tree exports the same targets, so a consumer may also point orvadel_DIR at a
# build directory.
include(CMakePackageConfigHelpers)

option(ORVADEL_INSTALL "Generate the install rules" ${ORVADEL_TOP_LEVEL})

set(ORVADEL_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/orvadel
    CACHE STRING "Where the CMake package files go, relative to the prefix")
set(ORVADEL_PKGCONFIG_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    CACHE STRING "Where orvadel.pc goes, relative to the prefix")

# The version file is shared by the build tree and the installed package: a 1.x consumer
# accepts any 1.y, since the ABI (SOVERSION 1) only changes with the major number.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/orvadelConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)

# Build tree: orvadelConfig.cmake and orvadelTargets.cmake beside each other in the top
# binary directory, naming the library where it was built.
export(TARGETS orvadel NAMESPACE orvadel:: FILE ${PROJECT_BINARY_DIR}/orvadelTargets.cmake)
if(TARGET orvadel_engine)
  export(TARGETS orvadel_engine NAMESPACE orvadel::
    FILE ${PROJECT_BINARY_DIR}/orvadelEngineTargets.cmake)
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/orvadelConfig.cmake.in
  ${PROJECT_BINARY_DIR}/orvadelConfig.cmake
  INSTALL_DESTINATION ${PROJECT_BINARY_DIR} INSTALL_PREFIX ${PROJECT_BINARY_DIR})

if(ORVADEL_INSTALL)
  install(TARGETS orvadel EXPORT orvadelTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
            NAMELINK_COMPONENT Development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
    PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development)
  if(TARGET orvadel_engine)
    install(TARGETS orvadel_engine EXPORT orvadelEngineTargets
      RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
      LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
              NAMELINK_COMPONENT Development
      ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
      PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvadel COMPONENT Development)
  endif()

  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
    COMPONENT Runtime)

  # Installed targets files: paths relative to their own location, so the prefix may move.
  install(EXPORT orvadelTargets NAMESPACE orvadel:: FILE orvadelTargets.cmake
    DESTINATION ${ORVADEL_CMAKE_INSTALL_DIR} COMPONENT Development)
  if(TARGET orvadel_engine)
    install(EXPORT orvadelEngineTargets NAMESPACE orvadel:: FILE orvadelEngineTargets.cmake
      DESTINATION ${ORVADEL_CMAKE_INSTALL_DIR} COMPONENT Development)
  endif()
  configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/orvadelConfig.cmake.in
    ${PROJECT_BINARY_DIR}/install-files/orvadelConfig.cmake
    INSTALL_DESTINATION ${ORVADEL_CMAKE_INSTALL_DIR})
  install(FILES ${PROJECT_BINARY_DIR}/install-files/orvadelConfig.cmake
                ${PROJECT_BINARY_DIR}/orvadelConfigVersion.cmake
    DESTINATION ${ORVADEL_CMAKE_INSTALL_DIR} COMPONENT Development)

  # pkg-config: the prefix is found from the .pc file's own directory, so a moved prefix
  # still gives the right -I and -L.  An absolute directory setting is kept as given.
  set(_orvadel_pc_dir ${ORVADEL_PKGCONFIG_INSTALL_DIR})
  if(IS_ABSOLUTE "${_orvadel_pc_dir}")
    set(ORVADEL_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  else()
    file(RELATIVE_PATH _orvadel_pc_up /prefix/${_orvadel_pc_dir} /prefix)
    string(REGEX REPLACE "/$" "" _orvadel_pc_up "${_orvadel_pc_up}")
    set(ORVADEL_PC_PREFIX "\${pcfiledir}/${_orvadel_pc_up}")
  endif()
  foreach(_orvadel_dir LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${_orvadel_dir}}")
      set(ORVADEL_PC_${_orvadel_dir} "${CMAKE_INSTALL_${_orvadel_dir}}")
    elseif(_orvadel_dir STREQUAL LIBDIR)
      set(ORVADEL_PC_${_orvadel_dir} "\${exec_prefix}/${CMAKE_INSTALL_${_orvadel_dir}}")
    else()
      set(ORVADEL_PC_${_orvadel_dir} "\${prefix}/${CMAKE_INSTALL_${_orvadel_dir}}")
    endif()
  endforeach()
  set(_orvadel_pcs orvadel)
  if(TARGET orvadel_engine)
    list(APPEND _orvadel_pcs orvadel-engine)
  endif()
  foreach(_orvadel_pc ${_orvadel_pcs})
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${_orvadel_pc}.pc.in
      ${PROJECT_BINARY_DIR}/install-files/${_orvadel_pc}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/install-files/${_orvadel_pc}.pc
      DESTINATION ${ORVADEL_PKGCONFIG_INSTALL_DIR} COMPONENT Development)
  endforeach()
endif()
