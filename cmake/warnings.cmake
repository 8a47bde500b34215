# Our warning flags, attached to every target of ours privately so that they
# never reach a project that embeds the library.
add_library(emblemwright_warnings INTERFACE)
target_compile_options(emblemwright_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-Wall -Wextra -Wpedantic -Wshadow>
  $<$<AND:$<BOOL:${EMBLEMWRIGHT_WERROR}>,$<CXX_COMPILER_ID:GNU,Clang,AppleClang>>:-Werror>)
