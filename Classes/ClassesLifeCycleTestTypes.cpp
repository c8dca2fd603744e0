/*
 * Registers a component type whose message callbacks count and print the pause and focus messages
 * it receives, so the tests can read the result from statics. RegisterApplicationMessageLogType
 * hands the type to the type manager along with an init callback, and that callback attaches
 * LogPause and LogFocus to the type. Both callbacks then update the class's static counters, which
 * every instance shares.
 */
#include "Classes/ClassesLifeCycleTestTypes.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/Core/TestClassIDs.h"

#include <cstdio>

TRELM_IMPLEMENT_OBJECT_CLASS(ApplicationMessageLog)

int ApplicationMessageLog::s_PauseTrue = 0;
// Nothing here sets the counters back, so a test that needs exact numbers clears them or compares
// with earlier values.
int ApplicationMessageLog::s_PauseFalse = 0;
int ApplicationMessageLog::s_Focus = 0;
bool ApplicationMessageLog::s_DestroyOnPause = false;

namespace
{
    void LogPause(Object* receiver, int, void* data)
    {
        // The message carries the state as an integer: 0 counts in s_PauseFalse, any other value
        // in s_PauseTrue.
        const bool paused = static_cast<const MessageData*>(data)->intValue != 0;
        ++(paused ? ApplicationMessageLog::s_PauseTrue : ApplicationMessageLog::s_PauseFalse);
        std::fprintf(stderr, "OnApplicationPause %s\n", paused ? "true" : "false");
        // Last on purpose: the receiver belongs to the game object destroyed here, so nothing may
        // touch it afterwards. A message with value 0 destroys it too.
        if (ApplicationMessageLog::s_DestroyOnPause)
            GameObjectUtility::DestroyObjectFully(static_cast<ApplicationMessageLog*>(receiver)->GetGameObjectPtr());
    }

    void LogFocus(Object*, int, void* data)
    {
        // One counter for gained and lost focus; only the printed line tells them apart.
        ++ApplicationMessageLog::s_Focus;
        std::fprintf(stderr, "OnApplicationFocus %s\n", static_cast<const MessageData*>(data)->intValue != 0 ? "true" : "false");
    }

    void InitializeApplicationMessageLog()
    {
        MessageHandler& handler = GetMessageHandler();
        handler.RegisterMessageCallback(ApplicationMessageLog::GetTypeStatic(), EngineMessages::kOnApplicationPauseMessage, &LogPause, nullptr);
        handler.RegisterMessageCallback(ApplicationMessageLog::GetTypeStatic(), EngineMessages::kOnApplicationFocusMessage, &LogFocus, nullptr);
    }
}

void RegisterApplicationMessageLogType()
{
    TypeRegistration registration = MakeObjectTypeRegistration<ApplicationMessageLog>("ApplicationMessageLog", "", "Tests", TestClassIDs::kClasses + 1);
    // The message callbacks are not attached by this function itself but when the init callback
    // runs.
    registration.initCallback = &InitializeApplicationMessageLog;
    GetTypeManager().RegisterType(registration);
}
