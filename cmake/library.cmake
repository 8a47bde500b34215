# What every compiled emblemwright library shares. Its symbols are hidden
# except those its API marker (<NAME>_API, see emblemwright/failure/export.hpp) names, in
# static builds as well, so that both builds compile the same code; while
# it is built as a shared library `building_define` turns its marker into
# an export. A shared library carries the project version, and its soname
# changes with the major version only.
function(emblemwright_library_properties target building_define)
  set_target_properties(${target} PROPERTIES
    DEFINE_SYMBOL ${building_define}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})
endfunction()
