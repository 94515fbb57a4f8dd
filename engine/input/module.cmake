# The SDL device reads SDL2's events and game controllers.
find_package(SDL2 REQUIRED CONFIG)
target_link_libraries(engine_input PRIVATE SDL2::SDL2)
