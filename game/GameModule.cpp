// The game's components live in the folders beside this file and register themselves.
