#pragma once
// The native side of a script's remote-configuration object: the configuration key whose
// section it stands for. Its script owner frees it once, through Destroy. Main thread.
#include "Runtime/Core/Containers/String.h"

namespace TrelmEngine::Analytics
{
    class RemoteConfigSettings
    {
    public:
        explicit RemoteConfigSettings(const char* configKey);

        // Heap objects under the default label; Destroy of null does nothing.
        static RemoteConfigSettings* Create(const char* configKey);
        static void Destroy(RemoteConfigSettings* settings);

        const core::string& GetConfigKey() const { return m_ConfigKey; }

    private:
        core::string m_ConfigKey;
    };
}
