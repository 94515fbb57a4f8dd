# stb (image, image_write, truetype, vorbis): header files from Debian, implementations compiled
# once in engine/data/StbLibraries.cpp.
target_include_directories(stillbreath_engine SYSTEM PUBLIC /usr/include/stb)
