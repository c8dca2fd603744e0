#pragma once
// The graphics device of tests: the null device (renderer 4) with its call record on.
//
// Install it for renderer 4 with InstallRecordingGfxDeviceCreator (start-up then makes one).

#include "Runtime/GfxDevice/null/NullGfxDevice.h"

class RecordingGfxDevice : public NullGfxDevice
{
public:
    explicit RecordingGfxDevice(GfxDeviceRenderer renderer = GfxDeviceRenderer::kNull) : NullGfxDevice(renderer) { SetRecording(true); }
};

// Renderer 4 makes a RecordingGfxDevice from now on (until SetGfxNullDeviceHooks({}) gives the
// row its null device back).
void InstallRecordingGfxDeviceCreator();
