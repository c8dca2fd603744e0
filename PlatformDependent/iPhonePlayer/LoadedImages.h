#pragma once
// The process's own file and the images (shared libraries) the loader mapped into it. Any thread.

#include "Runtime/Core/Containers/String.h"

#include <vector>

// The main bundle's executable path ("" when it cannot be read).
core::string TrelmExecutablePath();
// Every loaded image's path in loader order, the executable left out (and the loader's entries
// without a file name).
std::vector<core::string> TrelmLoadedImagePaths();
