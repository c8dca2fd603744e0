#pragma once
// Writes a whole file so that a crash or a full disk leaves the old file or the new one, never a
// part of either: a temporary file beside it, fsync, rename, the folder synced. Any thread.
#include <cstddef>
#include <string>

// False with *error (when given) saying what failed; the old file, if any, is kept.
bool WriteFileAtomically(const char* path, const void* bytes, size_t length, std::string* error = nullptr);
