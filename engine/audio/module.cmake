# Audio: OpenAL Soft from Debian. Clips decode with stb_vorbis, compiled in engine/data.
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
target_link_libraries(stillbreath_engine PUBLIC PkgConfig::OPENAL)
