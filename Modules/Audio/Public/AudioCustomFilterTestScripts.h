#pragma once
// The script filters' test scripts: a behaviour whose "OnAudioFilterRead" halves every sample,
// counting its calls and raising on the call a test names.

#include "TestSupport/Scripting/MonoScriptTestTypes.h"

#include <atomic>

namespace AudioFilterTest
{
class HalvingFilter : public MonoTest::MonoBehaviourScript
{
    TARNIX_CLASS(HalvingFilter, MonoTest::MonoBehaviourScript)
public:
    void OnAudioFilterRead(Tarnix::ArrayOf<float>* data, int32_t channels);

    static std::atomic<int> s_Calls;
    static std::atomic<int> s_LastChannels;
    static std::atomic<int> s_LastLength;
    // The call (counted from 1) that raises before touching the data; 0: none.
    static std::atomic<int> s_RaiseOnCall;
};

// Before the metadata check.
void RegisterAudioFilterTestScripts();
} // namespace AudioFilterTest
