#pragma once
// The kinds of eye matrix GfxDevice::SetStereoMatrix and GetStereoMatrix take.

enum StereoMatrixKind : int
{
    kStereoMatrixProjection = 0,
    kStereoMatrixView = 1,
};
