#pragma once
// Reading a whole file the game was handed: only a regular file, and only up to a size that
// fits its kind, checked before anything is read (a FIFO, a directory or /dev/zero would
// otherwise hang the reader or eat memory).
#include <cstddef>
#include <string>

namespace sb::files {

// Scenes, templates, profiles, string tables, the input configuration, preferences and
// input scripts: the largest of ours is well under a megabyte.
inline constexpr size_t kMaxDataBytes = size_t(16) << 20;
// Sounds, images and fonts.
inline constexpr size_t kMaxMediaBytes = size_t(256) << 20;

// Reads `path` into `contents`. Returns what is wrong in a few words ("no such file", "not a
// regular file", "larger than 16 MB", "cannot be read: ..."), empty on success.
std::string read(const std::string& path, std::string& contents, size_t maxBytes = kMaxDataBytes);

}  // namespace sb::files
