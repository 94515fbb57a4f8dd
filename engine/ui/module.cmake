# The UI finds its font through fontconfig.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(stillbreath_engine PUBLIC PkgConfig::FONTCONFIG)
