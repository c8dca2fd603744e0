#pragma once
// The built-in shader parameter state of a device, saved and restored whole: the vector and
// matrix values indexed like the built-in name tables, the texture entries, the transforms and
// the render-target and stereo values the back ends read.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureRecord.h"

#include <cstdint>

// Positions the device itself writes.
constexpr int kBuiltinVectorLightPosition0 = 8;
constexpr int kBuiltinVectorProjectionParams = 38;
constexpr int kBuiltinVectorStereoEyeIndex = 114;
// Six world-space planes: left, right, bottom, top, near, far.
constexpr int kBuiltinVectorCameraWorldClipPlanes0 = 90;
constexpr int kBuiltinMatrixProjection = 0;
constexpr int kBuiltinMatrixView = 1;
constexpr int kBuiltinMatrixInverseView = 2;
constexpr int kBuiltinMatrixViewProjection = 3;

struct GfxBuiltinState
{
    GfxBuiltinState();

    bool builtinDirty = false;
    Vector4f vectors[kBuiltinVectorParamCount];
    Matrix4x4f matrices[kBuiltinMatrixParamCount];
    ShaderTextureRecord textures[kBuiltinTextureParamCount];
    Matrix4x4f worldMatrix;
    Matrix4x4f userProjection;   // the projection as the caller set it
    Matrix4x4f worldViewMatrix;
    bool worldViewDirty = false;
    uint8_t flag = 0;
    int32_t cubeFace = -1;       // of the last render-target set-up
    int32_t mipLevel = 0;
    int32_t slice = 0;
    int32_t stereoEyeIndex = 0;
    int32_t activeStereoEye = 0;
    int32_t singlePassStereo = 3;
    bool invertProjection = false;
    bool userBackface = false;   // InvalidateState clears it
    int32_t invalidatedValue = -1; // InvalidateState resets it to -1
    float depthBiasFactor = 0.0f;
    float depthBiasUnits = 0.0f;
    uint8_t further[16] = {};
    bool deviceStateDirty = true;
};
