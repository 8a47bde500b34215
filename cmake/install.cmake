# The install rules: the libraries and their headers, all under
# include/emblemwright/, the CMake package that find_package(emblemwright)
# reads, the pkg-config file, and the man pages of badge_cli and emblem. The programs
# themselves are installed where they are defined, in samples/.
include(CMakePackageConfigHelpers)

set(EMBLEMWRIGHT_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/emblemwright
    CACHE STRING "Where the CMake package files are installed, relative to the prefix")

install(TARGETS emblemwright_failure emblemwright_frame emblemwright_svgtext emblemwright_metrics
                emblemwright_emblemwright emblemwright_cli
        EXPORT emblemwrightTargets)

# One include root: every installed header is emblemwright/<component>/...
# (or emblemwright/*.hpp for the badge library itself), so the generic
# component names claim nothing in the shared include folder.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/failure/include/emblemwright
                  ${PROJECT_SOURCE_DIR}/svgtext/include/emblemwright
                  ${PROJECT_SOURCE_DIR}/metrics/include/emblemwright
                  ${PROJECT_SOURCE_DIR}/emblemwright/include/emblemwright
                  ${PROJECT_SOURCE_DIR}/emblemwright/cli/include/emblemwright
                  ${PROJECT_SOURCE_DIR}/frame/include/emblemwright
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.hpp")

install(EXPORT emblemwrightTargets
        NAMESPACE emblemwright::
        DESTINATION ${EMBLEMWRIGHT_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/emblemwrightConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/emblemwrightConfig.cmake
                              INSTALL_DESTINATION ${EMBLEMWRIGHT_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/emblemwrightConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/emblemwrightConfig.cmake
              ${PROJECT_BINARY_DIR}/emblemwrightConfigVersion.cmake
        DESTINATION ${EMBLEMWRIGHT_INSTALL_CMAKEDIR})

# The .pc file names its folders relative to its own place when it can, so
# that an installed tree still works after `cmake --install --prefix` or a
# move.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(emblemwright_pc_prefix "${CMAKE_INSTALL_PREFIX}")
  set(emblemwright_pc_libdir "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(emblemwright_pc_includedir "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH emblemwright_pc_up /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  string(REGEX REPLACE "/$" "" emblemwright_pc_up "${emblemwright_pc_up}")
  set(emblemwright_pc_prefix "\${pcfiledir}/${emblemwright_pc_up}")
  set(emblemwright_pc_libdir "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(emblemwright_pc_includedir "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
set(emblemwright_pc_defines "")
if(BUILD_SHARED_LIBS)
  set(emblemwright_pc_defines " -DEMBLEMWRIGHT_SHARED")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/emblemwright.pc.in ${PROJECT_BINARY_DIR}/emblemwright.pc
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/emblemwright.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(EMBLEMWRIGHT_BUILD_PROGRAMS)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/badge_cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
if(EMBLEMWRIGHT_BUILD_EMBLEM)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/emblem.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
