#pragma once
// Strings of the archive and memory file systems' tables (keys, paths): byte strings under
// the "File" label, ordered byte-wise (so a directory's entries follow it).

#include "Runtime/Allocator/STLAllocator.h"

#include <string>

typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemFileId>> FileSystemString;
