# Physics on Bullet (the float build). Its find_package config is broken in Debian's package;
# pkg-config works. Imported include directories are system ones, so Bullet's own warnings stay out.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
target_link_libraries(engine_physics PUBLIC PkgConfig::BULLET)
