# Navigation on Recast (the bake) and Detour (queries; the path corridor lives in DetourCrowd).
# Debian ships neither a pkg-config file nor a CMake config for them, so the targets are made here.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd)
  find_library(${lib}_LIBRARY ${lib} REQUIRED)
  if(NOT TARGET Recast::${lib})
    add_library(Recast::${lib} UNKNOWN IMPORTED GLOBAL)
    set_target_properties(Recast::${lib} PROPERTIES
      IMPORTED_LOCATION "${${lib}_LIBRARY}"
      INTERFACE_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}")
  endif()
  target_link_libraries(engine_nav PRIVATE Recast::${lib})
endforeach()
