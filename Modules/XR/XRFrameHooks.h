#pragma once
// XRFrameHooks: the one record of the XR layer's per-frame callback lists. The XR module's
// player-loop cells and frame hooks raise them (XRModule.h); users register and remove their
// callbacks on the lists directly. A list being raised takes removals after the raise. The
// record also keeps the GPU fence the display records, waited on before onAfterGPUWait runs.
// Created on first use, destroyed at the engine's static clean-up; a callback may destroy it (the
// rest of that raise is skipped, and the record goes when the raise ends). Main thread only.
//
//   List  Name              Raised
//   0     onEarlyUpdateA    "Initialization/XREarlyUpdate", first
//   1     onEarlyUpdateB    "Initialization/XREarlyUpdate", after list 0
//   2     onUpdate          "EarlyUpdate/XRUpdate"
//   3     onFixedUpdate     "FixedUpdate/XRFixedUpdate"
//   4     onBeforeRender    frame started ("PostLateUpdate/PlayerSendFrameStarted"), after list 9
//   5     onEndOfFrame      frame complete ("PostLateUpdate/PlayerSendFrameComplete")
//   6     onPostPresent     post present ("PostLateUpdate/PlayerSendFramePostPresent")
//   7     onPauseChanged    the application pause event, with its flag (non-zero: pausing)
//   8     onFocusChanged    by the display subsystem, with its focus-lost value
//   9     onAfterGPUWait    frame started, after the GPU wait; only when it holds a callback

#include "Runtime/Core/Callbacks/CallbackArray.h"

#include <cstdint>

class XRFrameHooks
{
public:
    static XRFrameHooks& Get();
    // Null before first use and after clean-up.
    static XRFrameHooks* GetIfCreated();
    // The static clean-up: the record and its pause handler go.
    static void Destroy();

    CallbackArray<> onEarlyUpdateA;
    CallbackArray<> onEarlyUpdateB;
    CallbackArray<> onUpdate;
    CallbackArray<> onFixedUpdate;
    CallbackArray<> onBeforeRender;
    CallbackArray<> onEndOfFrame;
    CallbackArray<> onPostPresent;
    CallbackArray<int32_t> onPauseChanged;
    CallbackArray<bool> onFocusChanged;
    CallbackArray<> onAfterGPUWait;
    // The graphics device's fence to wait on next; 0 when none is recorded.
    uint64_t recordedGPUFence = 0;
    // GPU waits so far, counted before list 9 hears of each: what was handed to the GPU before
    // a wait is done with once the count has passed it.
    uint64_t gpuWaitCount = 0;
    // The player loop's frame flag (play mode with a loaded world) as the last XR cell saw it:
    // per-frame work that only belongs to a playing world reads it.
    bool frameFlag = false;

    // Inserts a CPU fence into the device's command stream and records it (nothing without a
    // device).
    void RecordGPUFence();
    // The device's work for the present point, a wait on the recorded fence (one is inserted
    // when none was recorded), then list 9.
    void WaitForGPU();

    // The hook functions the player loop reaches.
    void RaiseEarlyUpdate();
    void RaiseUpdate();
    void RaiseFixedUpdate();
    void RaiseFrameStarted();
    void RaiseFrameComplete();
    void RaisePostPresent();
    void RaisePauseChanged(int32_t paused);
    // The display's focus changed (true: lost).
    void RaiseFocusChanged(bool focusLost);

    // Made and freed only by Get and Destroy.
    XRFrameHooks();
    ~XRFrameHooks();
    XRFrameHooks(const XRFrameHooks&) = delete;
    XRFrameHooks& operator=(const XRFrameHooks&) = delete;

private:
    // Brackets every raise, so that a callback's Destroy frees the record only after it.
    struct RaiseScope;
    template<typename... Args>
    bool Raise(CallbackArray<Args...>& list, Args... args);

    int m_RaiseDepth = 0;
    bool m_DestroyPending = false;
};
