# Audio: OpenAL Soft from Debian. Clips decode with stb_vorbis, compiled in StbVorbis.cpp.
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
target_link_libraries(engine_audio PRIVATE PkgConfig::OPENAL)
target_include_directories(engine_audio SYSTEM PRIVATE /usr/include/stb)
