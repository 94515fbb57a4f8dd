# The renderer draws through libepoxy and decodes and writes pictures with stb_image and
# stb_image_write (Debian's header files, compiled in StbImage.cpp).
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
target_link_libraries(engine_render PRIVATE PkgConfig::EPOXY)
target_include_directories(engine_render SYSTEM PRIVATE /usr/include/stb)
