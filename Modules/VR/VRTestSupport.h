#pragma once
// A VR device plug-in of the tests, in process: its definition's entries and the context entries
// its initialize installs record every call ("init", "event 3 7", "render 0 7", ...), answer
// what the test sets, and run the test's action at a chosen event (to unload or destroy the
// device from inside).

#include "Modules/VR/VRDeviceRecords.h"

#include <functional>
#include <string>
#include <vector>

namespace VRTestPlugin
{
struct State
{
    std::vector<std::string> calls;
    bool initializeAnswer = true;
    bool connected = true;
    int32_t presence = -1;
    float refreshRate = 90.0f;
    float initialRenderScaleOffset = 0.0f;
    uint8_t cannotUnload = 0;
    bool shouldQuit = false;
    bool withPresence = false;
    bool withPauseRequest = false;
    bool pauseRequested = false;
    bool withAudioOutput = false;
    bool withAudioInput = false;
    uint8_t audioOutput[16] = {};
    // The eye textures asked for.
    uint32_t eyeWidth = 0;
    uint32_t eyeHeight = 0;
    int32_t eyeTextureCount = 0;
    uint32_t supportedLayouts = 0;
    uint8_t deviceFlags = 0;
    uint32_t depthFormatKind = 0;
    // Compositor layers: the context's two counts; with layerEntries the plug-in hears the
    // registrations ("layers registered N", answering layersAnswer) and keeps each submission.
    int32_t compositorLayerCount = 0;
    int32_t compositorBuffersPerLayer = 0;
    bool layerEntries = false;
    int32_t layersAnswer = 1;
    std::vector<std::vector<VRCompositorLayerSubmission>> submissions;
    // Run once, at the first main-thread event of this number (-1: never).
    int32_t actionEvent = -1;
    std::function<void()> action;
    // Run once, from inside the next tracking reset (the context's entry, never recorded).
    std::function<void()> trackingResetAction;
    // Run once, at the end of the next initialize, before it answers.
    std::function<void()> initializeAction;
    // Run once, from inside the next layer registration or submission.
    std::function<void()> layerAction;
};

State& Get();
void Reset();
// A definition named name whose entries are the recording ones (all null when recording is false).
VRDeviceDefinition Definition(const char* name, bool recording = true);
// The recorded calls since the last Take, then forgotten.
std::vector<std::string> Take();
}
