#pragma once
// The bone matrices of one skinned draw, as the skinning job leaves them for the device
// (UpdateSkinBuffer): shared by reference count, the fence completed before the matrices are read.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/JobFence.h"

class Matrix4x4f;

struct GfxSkinBoneData : GfxSharedObject
{
    JobFence fence;
    const Matrix4x4f* boneMatrices = nullptr; // boneCount column-major 4x4 matrices, 64 bytes each
    int32_t boneCount = 0;
};
