# The UI finds its font through fontconfig and bakes it with stb_truetype (Debian's header files,
# compiled in StbTruetype.cpp).
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(engine_ui PRIVATE PkgConfig::FONTCONFIG)
target_include_directories(engine_ui SYSTEM PRIVATE /usr/include/stb)
