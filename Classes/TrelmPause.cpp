#include "Classes/TrelmPause.h"

#include "Classes/DisplayList.h"
#include "Classes/EngineStart.h"
#include "Runtime/Rendering/Cameras/DisplayScripts.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Player/PlayerLifeCycle.h"
#include "Player/PlayerLoop.h"
#include "Runtime/Threads/CurrentThread.h"

#include <cstdio>

namespace
{
    // A pause or resume message is queued: TrelmPause does not send it a second time.
    bool s_PauseMessageSent = false;
    bool s_PauseMessagePending = false;
    bool s_ResumeMessagePending = false;

    void SendPauseMessage(bool paused)
    {
        MessageData data = MessageData::OfBool(paused);
        GameObjectUtility::SendMessageToAllActiveGameObjects(EngineMessages::kOnApplicationPauseMessage, &data);
    }

    // Messages to scripts belong on the main thread: a call from elsewhere is warned about and
    // made again there.
    bool RunOnMainThread(void (*call)(int), int argument)
    {
        if (IsMainThread())
            return true;
        std::printf("Warning: Calling TrelmPause functions should be done on the main thread!");
        std::fflush(stdout);
        dispatch_async_main([call, argument] { call(argument); });
        return false;
    }

    void WillPause(int) { TrelmWillPause(); }
    void WillResume(int) { TrelmWillResume(); }
}

void TrelmPause(int pause)
{
    if (!RunOnMainThread(&TrelmPause, pause) || TrelmEngineCleanedUp())
        return;
    if (!s_PauseMessageSent)
        SendPauseMessage(pause == 1);
    s_PauseMessageSent = false;
    SetPlayerPause(pause != 0 ? kPlayerPaused : kPlayerRunning, true);
    // The preferences are written here once they are stored by this player.
}

bool TrelmIsPaused()
{
    return GetPlayerPause() == kPlayerPaused;
}

void TrelmWillPause()
{
    if (!RunOnMainThread(&WillPause, 0) || TrelmEngineCleanedUp() || TrelmIsPaused())
        return;
    if (!s_ResumeMessagePending)
    {
        s_PauseMessageSent = true;
        s_PauseMessagePending = true;
    }
}

void TrelmWillResume()
{
    if (!RunOnMainThread(&WillResume, 0) || TrelmEngineCleanedUp() || !TrelmIsPaused())
        return;
    if (!s_PauseMessagePending)
    {
        s_PauseMessageSent = true;
        s_ResumeMessagePending = true;
    }
}

void DeliverIosPlatformEvents()
{
    if (TrelmDisplayListChanged())
    {
        TrelmSetDisplayListChanged(false);
        void* handles[kMaxEngineDisplays];
        SendDisplaysToScripts(handles, TrelmConnectedDisplayHandles(handles));
    }
    if (s_PauseMessagePending)
    {
        s_PauseMessagePending = false;
        SendPauseMessage(true);
    }
    if (s_ResumeMessagePending)
    {
        s_ResumeMessagePending = false;
        SendPauseMessage(false);
    }
}

void TrelmInstallPlatformEventsSystem()
{
    const int cell = GetPlayerLoopCellIndex("EarlyUpdate/DeliverIosPlatformEvents");
    if (cell >= 0)
        GetPlayerLoopFunctionTable().systems[cell] = &DeliverIosPlatformEvents;
}

void TrelmLowMemory()
{
    if (!TrelmEngineCleanedUp())
        PlayerLowMemory();
}
