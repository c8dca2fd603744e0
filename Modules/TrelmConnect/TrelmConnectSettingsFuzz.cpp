// libFuzzer target: connected-service settings read from stored bytes, the plain way and the
// type-tree-checked way. Whatever the bytes, the records stay listed with their owner, every
// bool holds 0 or 1, and the readers' queries answer. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/TrelmConnect/TrelmConnectModule.h"
#include "Modules/TrelmConnect/TrelmConnectSettings.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

#include <cstring>

namespace
{
    TypeTree* s_Tree = nullptr;

    void CheckBool(const bool& value)
    {
        uint8_t byte;
        memcpy(&byte, &value, 1);
        if (byte > 1)
            __builtin_trap();
    }

    void CheckSettings(TrelmConnectSettings& s)
    {
        if (s.GetSettingsList().size() != 4)
            __builtin_trap();
        for (BaseConnectSettings* record : s.GetSettingsList())
        {
            if (record->GetOwner() != &s)
                __builtin_trap();
            CheckBool(record->m_Enabled);
        }
        for (const bool* flag : {&s.m_Enabled, &s.m_TestMode, &s.m_TrelmAnalyticsSettings.m_TestMode,
                                 &s.m_TrelmAnalyticsSettings.m_InitializeOnStartup, &s.m_TrelmAdsSettings.m_InitializeOnStartup,
                                 &s.m_TrelmAdsSettings.m_TestMode})
            CheckBool(*flag);
        const int32_t mode = s.SelectStartMode(7);
        if (mode != 7 && (mode < 0 || mode > 2))
            __builtin_trap();
        (void)s.GetEventOldUrl().size();
        (void)s.m_TrelmAdsSettings.GetGameId(8).size();
        s.Reset();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] { RegisterTrelmConnectTypes(); });
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<TrelmConnectSettings>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TestLogCapture quiet;
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<TrelmConnectSettings>(); }, CheckSettings);
    return 0;
}
