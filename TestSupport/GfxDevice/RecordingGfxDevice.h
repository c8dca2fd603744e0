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

// A recording device made the current one, with render textures up to 256 pixels and formats 8,
// 90 and 92 fully usable: the render texture readers' fuzz targets create on it.
RecordingGfxDevice* InstallRenderTextureFuzzDevice();
