# The renderer draws through libepoxy (linked by engine/platform with SDL2).
