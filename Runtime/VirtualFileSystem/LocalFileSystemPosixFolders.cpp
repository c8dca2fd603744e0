// The folder operations of the local file system.

#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"

#include "Runtime/Logging/Console.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{
    // stat follows links, so a link to a directory counts as one. A stat that fails for whatever
    // reason reads as "no directory".
    bool IsExistingDirectory(const char* path)
    {
        struct stat status;
        return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
    }
}

core::string LocalFileSystemPosix::AppBundlePath()
{
    return core::string();
}

core::string LocalFileSystemPosix::AppBundleFolder()
{
    // With the empty path returned above, the folders built on this one are relative: "Data" and
    // "Data/Managed".
    return DeleteLastPathNameComponent(AppBundlePath());
}

core::string LocalFileSystemPosix::ScriptAssembliesFolder()
{
    return AppendPathName(GameDataFolder(), "Managed");
}

core::string LocalFileSystemPosix::GameDataFolder()
{
    return AppendPathName(AppBundleFolder(), "Data");
}

core::string LocalFileSystemPosix::AppBundlePathAlias()
{
    return AppBundlePath();
}

core::string LocalFileSystemPosix::CacheFolder()
{
    const core::string persistent = PersistentDataFolder();
    // Without this check "Caches" would be created relative to the current directory.
    if (persistent.empty())
        return core::string();
    core::string caches = AppendPathName(persistent, "Caches");
    CreateDirectory(caches.c_str());
    return caches;
}

core::string LocalFileSystemPosix::PersistentDataFolder()
{
    return UserSettingsFolder();
}

core::string LocalFileSystemPosix::UserSettingsFolder()
{
    const char* home = getenv("HOME");
    // An unset and an empty HOME are treated alike, and the empty result tells callers such as
    // CacheFolder that there is no folder.
    if (home == nullptr || home[0] == 0)
        return core::string();
    core::string folder = AppendPathName(home, ".config/trelm3d");
    if (!IsExistingDirectory(folder.c_str()))
    {
        printf_console("Creating user config folder: %s\n", folder.c_str());
        // A fresh home may lack ".config" itself.
        mkdir(AppendPathName(home, ".config").c_str(), 0700);
        // mkdir makes one level at a time, so the parent has to come first. If ".config" already
        // exists, the call above changes nothing.
        mkdir(folder.c_str(), 0700);
    }
    return folder;
}

core::string LocalFileSystemPosix::LastErrorText()
{
    return core::string();
}

bool LocalFileSystemPosix::FreeDiskBytes(const char* path, uint64_t& bytes)
{
    struct statvfs statistics;
    if (statvfs(path, &statistics) != 0)
    {
        printf_console("statvfs failed with errno=%d; path was %s\n", errno, path);
        return false;
    }
    // f_bavail counts blocks of f_frsize bytes open to unprivileged users. Widening before the
    // product matters: 4,096 * 2,000,000 is 8,192,000,000, too large for 32 bits.
    bytes = uint64_t(statistics.f_frsize) * uint64_t(statistics.f_bavail);
    return true;
}

core::string LocalFileSystemPosix::HomeFolder()
{
    // The lock covers the test, the fill and the copy made for the return value. Once filled, the
    // value stays, even if HOME changes later.
    Mutex::AutoLock lock(m_HomeFolderLock);
    if (m_HomeFolder.empty())
    {
        if (const char* home = getenv("HOME"); home != nullptr && home[0] != 0)
            m_HomeFolder.assign(home);
        else
        {
            passwd entry;
            passwd* found = nullptr;
            char buffer[4096];
            // A return of 0 with a null result means the user has no entry. pw_dir points into
            // buffer, so it is copied before buffer goes away.
            if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found != nullptr && found->pw_dir != nullptr)
                m_HomeFolder.assign(found->pw_dir);
        }
    }
    return m_HomeFolder;
}
