#pragma once
// System.IO.File: whole-file reads and writes of the host's file system, for script code that
// reads its own data files. Failures raise: FileNotFoundException for a missing file,
// UnauthorizedAccessException where access is refused (a folder read as a file included),
// IOException otherwise; a null path ArgumentNullException, an empty one ArgumentException.
#include "Platform/Tarnix/Array.h"

namespace Tarnix
{
class Image;
class String;

class File : public Object
{
    TARNIX_CLASS(File, Object)

public:
    // False for a null or empty path, a folder and a file that cannot be seen; never raises.
    static bool Exists(String* path);
    // The whole file; one longer than an array can hold raises IOException.
    static ArrayOf<uint8_t>* ReadAllBytes(String* path);
    // Creates or replaces the file with the bytes (a null array raises ArgumentNullException).
    static void WriteAllBytes(String* path, ArrayOf<uint8_t>* bytes);
    // A missing file is no error.
    static void Delete(String* path);
};

void RegisterFile(Image* corlib);
} // namespace Tarnix
