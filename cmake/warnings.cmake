# Our warning flags, attached to every target of ours privately so that they
# never reach a project that embeds the library.
add_library(emblemwright_warnings INTERFACE)
target_compile_options(emblemwright_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-Wall -Wextra -Wpedantic -Wshadow>
  $<$<AND:$<BOOL:${EMBLEMWRIGHT_WERROR}>,$<CXX_COMPILER_ID:GNU,Clang,AppleClang>>:-Werror>)
# g++ 12 reports false -Wrestrict errors inside libstdc++'s string
# concatenation at -O2/-O3 (fixed in g++ 13); the warning says nothing about
# our code there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(emblemwright_warnings INTERFACE -Wno-restrict)
endif()
