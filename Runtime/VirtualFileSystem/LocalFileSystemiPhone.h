#pragma once
// The local file system with the application's platform folders: the bundle, the library
// (persistent data) and the caches folder, and the backup-exclusion file flag.

#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"

class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    // Bit 0 or 3 of the flags (under a mask with bit 0 or 3) keeps the file out of backups.
    bool ChangeFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t flags) override;

    core::string AppBundlePath() override;
    core::string AppBundleFolder() override;
    core::string CacheFolder() override;
    core::string PersistentDataFolder() override;
};
