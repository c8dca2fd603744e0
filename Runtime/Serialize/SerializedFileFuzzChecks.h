#pragma once
// What a fuzzed serialized file that opened must hold, whichever reader it came through: tables
// whose indices resolve and objects that read, repair and destroy. Traps on a breach.
#include <cstddef>

class SerializedFile;

// size: the file's length in bytes.
void CheckOpenedSerializedFile(SerializedFile& file, size_t size);
