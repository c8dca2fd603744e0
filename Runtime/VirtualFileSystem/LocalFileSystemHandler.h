#pragma once
// The handler of the device's own files, with the application's folders. Folder results are
// absolute paths; "" when the platform has none.

#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class LocalFileSystemHandler : public FileSystemHandler
{
public:
    virtual core::string AppBundlePath() = 0;
    virtual core::string AppBundleFolder() = 0;
    virtual core::string ScriptAssembliesFolder() = 0;
    virtual core::string GameDataFolder() = 0;
    virtual core::string AppBundlePathAlias() = 0;
    virtual core::string CacheFolder() = 0;
    virtual core::string PersistentDataFolder() = 0;
    // The home folder's ".config/trelm3d", created (0700) when missing.
    virtual core::string UserSettingsFolder() = 0;
    // The text of the last failure; this platform keeps none.
    virtual core::string LastErrorText() = 0;
    // Bytes free to unprivileged users on the device holding path.
    virtual bool FreeDiskBytes(const char* path, uint64_t& bytes) = 0;
};
