#include "Modules/TrelmAnalytics/Public/RemoteConfigSettings.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace TrelmEngine::Analytics
{
    RemoteConfigSettings::RemoteConfigSettings(const char* configKey)
        : m_ConfigKey(configKey != nullptr ? configKey : "")
    {
    }

    RemoteConfigSettings* RemoteConfigSettings::Create(const char* configKey)
    {
        return TRELM_NEW(RemoteConfigSettings, kMemDefault)(configKey);
    }

    void RemoteConfigSettings::Destroy(RemoteConfigSettings* settings)
    {
        if (settings != nullptr)
            TRELM_DELETE(settings, kMemDefault);
    }
}
