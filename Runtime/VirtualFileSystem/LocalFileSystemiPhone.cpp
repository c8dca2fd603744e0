/*
 * Supplies the platform's folders as strings and extends the POSIX flag change with the backup
 * flag.
 */
#include "Runtime/VirtualFileSystem/LocalFileSystemiPhone.h"

#include "Platform/Foundation/BackupExclusion.h"
#include "Platform/Foundation/FoundationPaths.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
    // Turns a null path into an empty string, so every folder getter has a string to return.
    core::string OrEmpty(const char* path) { return core::string(path != nullptr ? path : ""); }
}

bool LocalFileSystemiPhone::ChangeFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t flags)
{
    // The base result is dropped; the return value reports only the backup flag call.
    LocalFileSystemPosix::ChangeFileFlags(entry, mask, flags);
    return IPhoneSetFileBackupFlag(entry.Path(), mask, flags);
}

core::string LocalFileSystemiPhone::AppBundlePath()
{
    return OrEmpty(TrelmBundlePath());
}

core::string LocalFileSystemiPhone::AppBundleFolder()
{
    return AppBundlePath();
}

core::string LocalFileSystemiPhone::CacheFolder()
{
    return OrEmpty(TrelmCachesPath());
}

core::string LocalFileSystemiPhone::PersistentDataFolder()
{
    return OrEmpty(TrelmLibraryPath());
}
