/*
 * Opens FFmpeg's shared libraries at run time and fills one table of function pointers that
 * callers use instead of linking to them. LoadMovieLibraries runs Load once and keeps its result,
 * good or bad, in a static. Load opens the libraries in order, then looks up each listed function,
 * and the first failure ends it with a reason.
 */
#include "Platform/AVFoundation/MovieLibraries.h"

#include "Platform/Tarnix/Collector.h"

#include <dlfcn.h>

namespace
{
    struct Loaded
    {
        MovieLibraries table;
        std::string error;
        // Set only after the last lookup; until then table may be partly filled and must not be
        // handed out.
        bool ok = false;
    };

    // The sonames of the versions the player was built against.
    std::string SonameOf(const char* library, unsigned major)
    {
        // For example, "avutil" with major 58 gives "libavutil.so.58".
        return "lib" + std::string(library) + ".so." + std::to_string(major);
    }

    Loaded Load()
    {
        Loaded loaded;
        struct Library
        {
            const char* name;
            unsigned major;
            void* handle;
        };
        // Each after the libraries it needs.
        Library libraries[] = {
            { "avutil", LIBAVUTIL_VERSION_MAJOR, nullptr },
            { "swresample", LIBSWRESAMPLE_VERSION_MAJOR, nullptr },
            { "swscale", LIBSWSCALE_VERSION_MAJOR, nullptr },
            { "avcodec", LIBAVCODEC_VERSION_MAJOR, nullptr },
            { "avformat", LIBAVFORMAT_VERSION_MAJOR, nullptr },
        };
        for (Library& library : libraries)
        {
            const std::string soname = SonameOf(library.name, library.major);
            // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, instead of
            // at a later call.
            library.handle = Tarnix::Collector::OpenLibrary(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (library.handle == nullptr)
            {
                // dlerror may return null, which must not be appended to a std::string.
                const char* why = dlerror();
                loaded.error = "the movie library " + soname + " could not be loaded: " + (why != nullptr ? why : "unknown error");
                return loaded;
            }
        }
        const auto handleOf = [&](const char* name) {
            for (const Library& library : libraries)
                if (std::string(library.name) == name)
                    return library.handle;
            return static_cast<void*>(nullptr);
        };
// The header's declaration gives each pointer its type; the return inside leaves Load itself.
#define TRELM_MOVIE_RESOLVE(library, name)                                                                              \
    loaded.table.name = reinterpret_cast<decltype(&::name)>(dlsym(handleOf(#library), #name));                        \
    if (loaded.table.name == nullptr)                                                                                   \
    {                                                                                                                   \
        loaded.error = "the movie library lib" #library " has no " #name;                                          \
        return loaded;                                                                                                  \
    }
        TRELM_MOVIE_FUNCTIONS(TRELM_MOVIE_RESOLVE)
#undef TRELM_MOVIE_RESOLVE
        loaded.ok = true;
        return loaded;
    }
}

const MovieLibraries* LoadMovieLibraries(std::string* error)
{
    // The language runs this initialiser once even with concurrent first callers, so a failed load
    // is never retried.
    static const Loaded s_Loaded = Load();
    if (!s_Loaded.ok)
    {
        if (error != nullptr)
            *error = s_Loaded.error;
        return nullptr;
    }
    return &s_Loaded.table;
}
