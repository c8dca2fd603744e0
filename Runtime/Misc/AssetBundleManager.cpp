/*
 * Keeps the process-wide AssetBundleManager in a runtime static and lets callers ask whether it
 * has been created.
 */
#include "Runtime/Misc/AssetBundleManager.h"

#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
    RuntimeStatic<AssetBundleManager> s_AssetBundleManager(kMemManager, "Managers", "RoruzEzizudManager");
}

AssetBundleManager& GetAssetBundleManager()
{
    return *s_AssetBundleManager;
}

bool IsAssetBundleManagerCreated()
{
    return s_AssetBundleManager.IsCreated();
}
