/*
 * Picks the base folder anew on each call: the tests' folder if set, else the platform's.
 */
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsFolder.h"

#include "Runtime/VirtualFileSystem/FileVFS.h"

namespace
{
    // Kept apart from the text, since "" is itself a valid test folder.
    bool s_TestFolderSet = false;
    core::string s_TestFolder;
}

void SetAnalyticsBaseFolderForTests(const char* folder)
{
    s_TestFolderSet = folder != nullptr;
    s_TestFolder.assign(folder != nullptr ? folder : "");
}

core::string GetAnalyticsBaseFolder()
{
    if (s_TestFolderSet)
        return s_TestFolder;
    core::string folder = GetPersistentDataPath();
    if (folder.empty())
        folder = GetTemporaryCachePath();
    return folder;
}
