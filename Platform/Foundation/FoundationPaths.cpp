/*
 * Works out the application's folders from the environment and hands them out as lasting C
 * strings. Each public query goes through Get, which under one lock returns the cached text or
 * calls Find, makes the folder if it is not the bundle, and caches the result. Reset clears only
 * the cache, so the next query reads the environment again.
 */
#include "Platform/Foundation/FoundationPaths.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
    enum Folder { kBundle, kDocuments, kLibrary, kCaches, kFolderCount };

    std::mutex s_Lock;
    // Null means not found yet, so a failed search is not remembered.
    const char* s_Cached[kFolderCount] = {};
    // Every text ever handed out, so a Reset never invalidates one.
    std::vector<std::unique_ptr<std::string>> s_Texts;

    std::string Environment(const char* name)
    {
        const char* value = getenv(name);
        return value != nullptr ? std::string(value) : std::string();
    }

    // $variable, else $HOME joined with fallback; "" when neither is set.
    std::string XdgFolder(const char* variable, const char* fallback)
    {
        // A variable set to an empty text counts as unset. With HOME at /home/u and no
        // XDG_DATA_HOME, the result is /home/u/.local/share/trelm3d.
        std::string folder = Environment(variable);
        if (folder.empty())
        {
            const std::string home = Environment("HOME");
            if (home.empty())
                return std::string();
            folder = home + "/" + fallback;
        }
        return folder + "/trelm3d";
    }

    // mkdir -p with 0700 for the folders made here.
    void MakeFolders(const std::string& path)
    {
        // Starts past the leading slash: "/a/b" makes "/a", then, with no slash left, "/a/b"
        // itself. A folder that already exists keeps its mode, as mkdir then fails.
        for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1))
        {
            mkdir(path.substr(0, slash).c_str(), 0700);
            if (slash == std::string::npos)
                return;
        }
    }

    std::string ExecutableFolder()
    {
        char buffer[PATH_MAX];
        // readlink writes no terminator, so the text is built from the returned length.
        const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
        if (length <= 0)
            return std::string();
        const std::string path(buffer, size_t(length));
        const size_t slash = path.rfind('/');
        // "/opt/app" gives "/opt", and "/app" gives "/" rather than an empty text, which would
        // read as not found.
        return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
    }

    std::string Find(Folder folder)
    {
        switch (folder)
        {
            case kBundle:
            {
                const std::string overridden = Environment("TRELM_BUNDLE_PATH");
                return overridden.empty() ? ExecutableFolder() : overridden;
            }
            case kDocuments:
            case kLibrary:
            {
                const std::string sandbox = XdgFolder("XDG_DATA_HOME", ".local/share");
                return sandbox.empty() ? sandbox : sandbox + (folder == kDocuments ? "/Documents" : "/Library");
            }
            case kCaches:
                return XdgFolder("XDG_CACHE_HOME", ".cache");
            default:
                return std::string();
        }
    }

    const char* Get(Folder folder)
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        if (s_Cached[folder] == nullptr)
        {
            std::string path = Find(folder);
            if (path.empty())
                return nullptr;
            if (folder != kBundle)
                MakeFolders(path);
            // Held by pointer, so the string and its characters stay in place when the vector
            // grows.
            s_Texts.push_back(std::make_unique<std::string>(std::move(path)));
            s_Cached[folder] = s_Texts.back()->c_str();
        }
        return s_Cached[folder];
    }
}

const char* TrelmBundlePath() { return Get(kBundle); }
const char* TrelmDocumentsPath() { return Get(kDocuments); }
const char* TrelmLibraryPath() { return Get(kLibrary); }
const char* TrelmCachesPath() { return Get(kCaches); }

void FoundationPathsOverride::Reset()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    for (const char*& cached : s_Cached)
        cached = nullptr;
}
