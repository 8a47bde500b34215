# Cross build for 64-bit Windows with MinGW-w64 on Linux (Debian's
# x86_64-w64-mingw32 compilers with the posix thread model, which std::thread
# and GoogleTest need). The executables are linked statically so that they
# run with nothing beside them but the system's KERNEL32 and msvcrt.
#
#   cmake --preset windows     (sets this file and runs tests through wine)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(EMBLEMWRIGHT_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${EMBLEMWRIGHT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${EMBLEMWRIGHT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${EMBLEMWRIGHT_MINGW_TRIPLE}-windres)

# Host programs may be used; libraries and headers of the host never.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread go into each .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
