# How the programs (badge_cli, the samples, emblem) are linked, decided once
# for all of them: the options below set emblemwright_program_link_options
# (every program) and emblemwright_static_program_link_options (the fully
# static link, empty where there is none).
#
# A run of a program is mostly process start-up, and much of that is the
# dynamic loader: a fully static program maps nothing but itself, which
# saves some thirty page faults and twenty system calls per run, and
# links only the sections its code reaches. Optimised
# builds on Linux link the programs that way, at a fixed address. As a
# static PIE (EMBLEMWRIGHT_STATIC_PIE) a program keeps address randomisation
# of its own code, but relocates itself at every start: it rewrites every
# pointer in its vtables and tables of function pointers, and so makes a
# private copy of each page they fill, some fifteen page faults and 76,000
# instructions of each run of emblem's, which made its whole runs measurably
# slower (docs/performance.md). The one program that listens on a network,
# emblem serve, runs in emblem's dynamically linked twin, which is
# position-independent. Valgrind cannot follow the allocations of a
# static C library and the sanitizers' runtimes expect the shared one, so a
# `<program>_dynamic` twin of each program, linked as other builds link them,
# is there for the memcheck test, and sanitizer builds link the programs
# only that way. Other builds link the C++ runtime into the programs and
# keep the shared C library.
option(EMBLEMWRIGHT_STATIC_PROGRAMS "Link the programs of optimised Linux builds fully static" ON)
option(EMBLEMWRIGHT_STATIC_RUNTIME "Link the C++ runtime into the programs where the toolchain can" ON)
option(EMBLEMWRIGHT_STATIC_PIE "Link the fully static programs position-independent (static PIE)" OFF)

set(emblemwright_program_link_options "")
set(emblemwright_static_program_link_options "")
if(NOT WIN32 AND NOT APPLE AND NOT BUILD_SHARED_LIBS
   AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$"
   AND NOT "${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}" MATCHES "-fsanitize")
  include(CheckCXXSourceCompiles)
  set(emblemwright_probe "#include <string>\nint main(int c, char**) { return static_cast<int>(std::string(c, 'x').size()); }")
  if(EMBLEMWRIGHT_STATIC_RUNTIME)
    set(CMAKE_REQUIRED_LINK_OPTIONS -static-libstdc++ -static-libgcc)
    check_cxx_source_compiles("${emblemwright_probe}" EMBLEMWRIGHT_CAN_LINK_STATIC_RUNTIME)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(EMBLEMWRIGHT_CAN_LINK_STATIC_RUNTIME)
      set(emblemwright_program_link_options -static-libstdc++ -static-libgcc)
    endif()
  endif()
  if(EMBLEMWRIGHT_STATIC_PROGRAMS AND CMAKE_SYSTEM_NAME STREQUAL "Linux"
     AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    if(EMBLEMWRIGHT_STATIC_PIE)
      # Our libraries are compiled with the compiler's default code model, so
      # static PIE needs that default to be position-independent.
      check_cxx_source_compiles("#ifndef __PIE__\n#error not PIE\n#endif\nint main() { return 0; }"
                                EMBLEMWRIGHT_COMPILES_PIE)
      if(EMBLEMWRIGHT_COMPILES_PIE)
        set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
        check_cxx_source_compiles("${emblemwright_probe}" EMBLEMWRIGHT_CAN_LINK_STATIC_PIE)
        unset(CMAKE_REQUIRED_LINK_OPTIONS)
      endif()
    endif()
    if(EMBLEMWRIGHT_STATIC_PIE AND EMBLEMWRIGHT_CAN_LINK_STATIC_PIE)
      set(emblemwright_static_program_link_options -static-pie)
    else()
      set(CMAKE_REQUIRED_LINK_OPTIONS -static)
      check_cxx_source_compiles("${emblemwright_probe}" EMBLEMWRIGHT_CAN_LINK_STATIC)
      unset(CMAKE_REQUIRED_LINK_OPTIONS)
      if(EMBLEMWRIGHT_CAN_LINK_STATIC)
        set(emblemwright_static_program_link_options -static)
      endif()
    endif()
    # A static program holds every part of the C and C++ libraries that any
    # object it links names; the linker leaves out the sections nothing
    # reaches (the C++ library is built a function to a section), some 8 %
    # of badge_cli's code and 15 % of emblem's, and with them some of the
    # pages a run maps.
    if(emblemwright_static_program_link_options)
      set(CMAKE_REQUIRED_LINK_OPTIONS ${emblemwright_static_program_link_options} -Wl,--gc-sections)
      check_cxx_source_compiles("${emblemwright_probe}" EMBLEMWRIGHT_CAN_LINK_GC_SECTIONS)
      unset(CMAKE_REQUIRED_LINK_OPTIONS)
      if(EMBLEMWRIGHT_CAN_LINK_GC_SECTIONS)
        list(APPEND emblemwright_static_program_link_options -Wl,--gc-sections)
      endif()
    endif()
  endif()
endif()
