#pragma once
// What the dynamic-scale registry asks the layers above the device: the quality settings'
// vSync count that goes with each scale notification. Installed by the camera registration
// (the quality settings' class); without it the count is 0. Main thread.
struct DynamicScaleHooks
{
    // The vSync count of the current quality level.
    int (*qualityVSyncCount)() = nullptr;
};
void SetDynamicScaleHooks(const DynamicScaleHooks& hooks);
