/*
 * Sets up the process once in LLVMFuzzerInitialize, which proves the store works by sending a
 * first text through StoreFuzzText. A target can then pass its inputs to the same function and
 * call AfterFuzzInput once done with each.
 */
#include "Scripts/Game/Shell/SaveFuzzStart.h"

#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefsIPhone.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "TestSupport/ScriptKits/ScriptKitTestMain.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Game/GameScripts.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
bool DropWrite(const char*, const std::string&)
{
    // True reports the write as done, so dropping the data doesn't look like a failed save.
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    // No file of a real bundle is read, and none is written.
    setenv("TRELM_BUNDLE_PATH", "/nonexistent/save-fuzzing", 1);
    NSUserDefaults::SetFileWriter(&DropWrite);
    StartObjectModel(&ScriptKitTest::RegisterScriptKitTypes);
    static const ScriptKitTest::TestProgram s_Program{"the game's", &RegisterGameScriptImage};
    ScriptKitTest::StartScriptKitRuntime(s_Program);
    // Fills in a copy of the current hooks, so those other than the preferences stay as they were.
    PlatformHooks calls = GetPlatformHooks();
    PlayerPrefsIPhone::Fill(calls.preferences);
    SetPlatformHooks(calls);
    // A store that refused everything would fuzz nothing.
    if (!StoreFuzzText("SaveFuzzing", "ready", 5))
    {
        std::fprintf(stderr, "the preference store refused a short text\n");
        std::abort();
    }
    return 0;
}

bool StoreFuzzText(const char* key, const char* text, size_t size)
{
    try
    {
        TrelmEngine::PlayerPrefs::SetString(Tarnix::String::New(key), Tarnix::String::NewWithLength(text, size));
        return true;
    }
    catch (const Tarnix::ManagedException& e)
    {
        // Just this exception counts as a refusal; another managed exception is rethrown, so the
        // fuzzer sees it as a failure.
        if (e.As<TrelmEngine::PreferenceWriteException>() == nullptr)
            throw;
        return false;
    }
}

void AfterFuzzInput()
{
    // Collects on inputs 64, 128 and so on; the unsigned counter may wrap, as 64 divides its
    // range.
    static unsigned s_Inputs = 0;
    if (++s_Inputs % 64 == 0)
        Tarnix::Collector::Collect();
}
