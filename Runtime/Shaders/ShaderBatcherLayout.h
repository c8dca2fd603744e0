#pragma once
// What the batcher needs of a shader: the material textures its programs bind (at most 64), the
// members of its "TrelmPerMaterial" buffer, and per sub-shader whether its programs follow the
// batcher's rules (status 0) or which rule they break.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ShaderImpl;

constexpr int kShaderMaterialTextureTableSize = 64;

// Sub-shader batcher status codes (the per-draw layout check adds its own, 3-8, 13, 14, 17, 18).
enum ShaderBatcherCode : int32_t
{
    kBatcherReady = 0,
    kBatcherNoVariants = 1,
    kBatcherPerDrawOutsideBuffer = 9,
    kBatcherMaterialInOtherBuffer = 10,
    kBatcherMaterialOutsideBuffer = 11,
    kBatcherBuiltinTexturesTwoStages = 12,
    kBatcherMaterialSizesDiffer = 15,
    kBatcherMaterialKindDiffers = 16,
    // More material textures than the tables hold.
    kBatcherTooManyTextures = 19,
};

struct ShaderMaterialTexture
{
    int32_t nameID = -1;
    int32_t dimension = 0;
};

struct ShaderMaterialBufferMember
{
    int32_t nameID;
    int32_t kind; // 0 scalar, 1 vector, 2 matrix
    int32_t offset;
    int32_t elementCount;
    int32_t byteSize;
    int32_t type;
};

struct ShaderBatcherLayout
{
    ShaderMaterialTexture textures[kShaderMaterialTextureTableSize];
    int32_t textureCount = 0;
    dynamic_array<ShaderMaterialBufferMember> materialBuffer{kMemShader};
    int32_t materialBufferSize = -1;
    int32_t perDrawBufferKinds = 0;
    bool batcherReady = false;
};

// Fills layout from the runtime form's variants and sets each sub-shader's status; false when
// there is no runtime form. shaderName names the shader in the one warning of too many textures.
bool BuildBatcherLayouts(ShaderImpl* impl, ShaderBatcherLayout& layout, const char* shaderName, int32_t instanceID);
