#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsFolder.h"

#include "Runtime/VirtualFileSystem/FileVFS.h"

core::string GetAnalyticsBaseFolder()
{
    core::string folder = GetPersistentDataPath();
    if (folder.empty())
        folder = GetTemporaryCachePath();
    return folder;
}
