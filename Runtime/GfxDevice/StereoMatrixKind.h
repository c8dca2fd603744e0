#pragma once
// The kinds of eye matrix GfxDevice::SetStereoMatrix and GetStereoMatrix take.

enum StereoMatrixKind : int
{
    kStereoMatrixProjection = 0,
    kStereoMatrixView = 1,
    // Camera-to-world: its translation is the eye's position.
    kStereoMatrixCameraToWorld = 5,
};
