/*
 * Plays the device plug-in for the VR tests, with one file-wide State as both its script and its
 * log. A test sets the answers in Get(), takes a Definition, and the engine then calls Initialize,
 * which copies the scripted values into the context and installs the other entries. Those entries
 * append to the call log or run a test's action, and Take hands the log over. Reset must come
 * between tests, since the state is shared by the whole process.
 */
#include "Modules/VR/VRTestSupport.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace VRTestPlugin
{
namespace
{
    State s_State;

    void Record(const char* what, int32_t event, uint64_t data)
    {
        char line[64];
        snprintf(line, sizeof(line), "%s %d %llu", what, int(event), static_cast<unsigned long long>(data));
        s_State.calls.push_back(line);
    }

    void OnEvent(int32_t event, uint64_t data)
    {
        Record("event", event, data);
        // The number is disarmed before the action runs, so an action that raises the same event
        // does not run again. The action itself stays stored: a test rearms it by setting
        // actionEvent alone. It runs from a copy because it may replace or reset the state that
        // holds it.
        if (event == s_State.actionEvent && s_State.action)
        {
            s_State.actionEvent = -1;
            const std::function<void()> action = s_State.action;
            action();
        }
    }

    void OnRenderThreadEvent(int32_t event, uint64_t data, void*)
    {
        Record("render", event, data);
    }

    int32_t GetUserPresence()
    {
        return s_State.presence;
    }

    void WaitWhilePaused()
    {
        s_State.calls.push_back("wait while paused");
    }

    bool IsPauseRequested()
    {
        return s_State.pauseRequested;
    }

    bool ShouldQuit()
    {
        return s_State.shouldQuit;
    }

    void RunLayerAction()
    {
        if (!s_State.layerAction)
            return;
        const std::function<void()> action = s_State.layerAction;
        // Emptied before the call, so a submission made from inside the action does not recurse
        // into it, and the action may store a follow-up for the next one.
        s_State.layerAction = nullptr;
        action();
    }

    int32_t OnLayersRegistered(int32_t count)
    {
        s_State.calls.push_back("layers registered " + std::to_string(count));
        // The action runs before the answer is read, so it can still change what this registration
        // returns.
        RunLayerAction();
        return s_State.layersAnswer;
    }

    void SubmitCompositorLayers(const VRCompositorLayerSubmission* layers, int32_t count)
    {
        // The layers are copied, so a test can inspect them after the caller's array is gone.
        s_State.submissions.emplace_back(layers, layers + count);
        RunLayerAction();
    }

    void TrackingReset()
    {
        if (!s_State.trackingResetAction)
            return;
        const std::function<void()> action = s_State.trackingResetAction;
        s_State.trackingResetAction = nullptr;
        action();
    }

    bool Initialize(VRDeviceContext* context)
    {
        s_State.calls.push_back("init");
        // A refused initialize is still recorded as "init" but leaves the context untouched.
        if (!s_State.initializeAnswer)
            return false;
        strcpy(context->deviceModel, "Test Model");
        context->refreshRate = s_State.refreshRate;
        context->aspectRatio = 0.9f;
        context->initialRenderScaleOffset = s_State.initialRenderScaleOffset;
        context->cannotUnload = s_State.cannotUnload;
        context->eyeTextureWidth = s_State.eyeWidth;
        context->eyeTextureHeight = s_State.eyeHeight;
        context->eyeTextureCount = s_State.eyeTextureCount;
        context->supportedLayouts = s_State.supportedLayouts;
        context->deviceFlags = s_State.deviceFlags;
        // The depth format kind is written as four raw bytes, at byte 4 of the reserved block.
        memcpy(context->eyeTextureReserved + 4, &s_State.depthFormatKind, 4);
        context->compositorLayerCount = s_State.compositorLayerCount;
        context->compositorBuffersPerLayer = s_State.compositorBuffersPerLayer;
        if (s_State.layerEntries)
        {
            context->onLayersRegistered = &OnLayersRegistered;
            context->submitCompositorLayers = &SubmitCompositorLayers;
        }
        context->onEvent = &OnEvent;
        context->onTrackingReset = &TrackingReset;
        context->onRenderThreadEvent = &OnRenderThreadEvent;
        context->shouldQuit = &ShouldQuit;
        // The optional entries are installed only on request, so tests can cover a context with
        // and without them.
        if (s_State.withPauseRequest)
            context->isPauseRequested = reinterpret_cast<VRDeviceContext::Entry>(&IsPauseRequested);
        context->waitWhilePaused = &WaitWhilePaused;
        if (s_State.withPresence)
            context->getUserPresence = &GetUserPresence;
        // Last: the action may free the context with its device.
        if (s_State.initializeAction)
        {
            const std::function<void()> action = s_State.initializeAction;
            s_State.initializeAction = nullptr;
            action();
        }
        return true;
    }

    void Shutdown()
    {
        s_State.calls.push_back("shutdown");
    }

    bool IsConnected()
    {
        return s_State.connected;
    }

    const uint8_t* AudioOutput()
    {
        return s_State.audioOutput;
    }

    const uint8_t* AudioInput()
    {
        return nullptr;
    }
}

State& Get()
{
    return s_State;
}

void Reset()
{
    s_State = State();
}

VRDeviceDefinition Definition(const char* name, bool recording)
{
    VRDeviceDefinition definition;
    memset(&definition, 0, sizeof(definition));
    // Copying one byte less than the array into zeroed memory keeps the name terminated; a longer
    // name is cut.
    strncpy(definition.deviceName, name, sizeof(definition.deviceName) - 1);
    if (!recording)
        return definition;
    definition.initialize = &Initialize;
    definition.shutdown = &Shutdown;
    definition.isConnected = &IsConnected;
    // Decided when the definition is made: changing the option later does not alter a definition
    // already handed out.
    if (s_State.withAudioOutput)
        definition.getAudioOutputId = &AudioOutput;
    if (s_State.withAudioInput)
        definition.getAudioInputId = &AudioInput;
    return definition;
}

std::vector<std::string> Take()
{
    std::vector<std::string> calls;
    // The swap leaves the log empty, so a second Take straight after returns nothing.
    calls.swap(s_State.calls);
    return calls;
}
}
