# The window, the GL context and the SDL devices: SDL2 for the platform, libepoxy for GL entry
# points (desktop GL 3.3 core or GLES 3.0, whichever context we get).
find_package(SDL2 REQUIRED CONFIG)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
target_link_libraries(engine_platform PRIVATE SDL2::SDL2 PkgConfig::EPOXY Threads::Threads)
