/*
 * Reads the executable's path from the main bundle, and lists the other images by walking the
 * loader's entries with a callback that fills a local struct.
 */
#include "PlatformDependent/iPhonePlayer/LoadedImages.h"

#include "Platform/Foundation/NSBundle.h"

#include <link.h>

core::string TrelmExecutablePath()
{
    return core::string(NSBundle::mainBundle().executablePath().c_str());
}

std::vector<core::string> TrelmLoadedImagePaths()
{
    struct Walk
    {
        std::string executable;
        std::vector<core::string> paths;
    } walk{ NSBundle::mainBundle().executablePath(), {} };
    dl_iterate_phdr(
        [](dl_phdr_info* image, size_t, void* context) {
            Walk& into = *static_cast<Walk*>(context);
            if (image->dlpi_name != nullptr && image->dlpi_name[0] != '\0' && into.executable != image->dlpi_name)
                into.paths.emplace_back(image->dlpi_name);
            // A non-zero result would end the walk before the remaining images.
            return 0;
        },
        &walk);
    return walk.paths;
}
