#pragma once
// What the graphics device can do: one process-wide record that the back end's capability set-up
// fills once at device creation and every device area reads. Defaults describe a device that
// supports none of the optional features.

#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"

#include <cstdint>
#include <string>

struct GraphicsCaps
{
    int32_t maxTextureSize = 2048;
    // The depth convention passed to the projection conversion.
    bool depthConventionFlag = false;
    // Clip depth runs from 1 (near) to 0 (far).
    bool usesReversedZ = false;
    // The projection keeps the [-1, 1] clip depth range (no conversion to [0, 1]).
    bool keepProjectionDepthRange = false;
    bool has32BitIndexBuffer = false;
    // Draws get no default vertex streams (GetDynamicBuffer answers none).
    bool disableDefaultVertexStreams = false;
    int32_t maxConstantBufferSize = 16384;
    // Constant buffers can be bound; at offsets that are multiples of the alignment (bytes; 0:
    // only at offset 0).
    bool hasConstantBuffers = false;
    int32_t minConstantBufferOffsetAlignment = 0;
    int32_t instancingSupport = 0;
    // When false the device emulates render passes.
    bool hasNativeRenderPass = false;
    bool hasRandomWrite = false;
    bool hasGPUFences = false;
    // The threaded client fetches the real device's two shared dynamic buffers.
    bool clientFetchesSharedDynamicBuffers = false;
    const int32_t* supportedProgramTypes = nullptr;
    int32_t supportedProgramTypeCount = 0;
    uint32_t formatCaps[kGraphicsFormatCount] = {};
    // The member the base device's SetCapsValue writes.
    int32_t deviceValue = 0;

    // --- Filled by the back end's capability set-up ---
    std::string rendererString;
    std::string vendorString;
    std::string versionString;
    // The version with "OpenGL " in front when the driver's lacks it.
    std::string fixedVersionString;
    std::string driverVersionString;
    // Shader feature bits: 0x8 four colour attachments, 0x10 eight, 0x400 2-D arrays, 0x800
    // instancing, 0x1000 geometry, 0x2000 cube arrays, 0x4000 compute, 0x8000 random write,
    // 0x30000 tessellation, 0x100000 multisampled textures.
    uint32_t shaderCaps = 0;
    // Index of the per-tier graphics settings.
    int32_t activeTier = 0;
    float videoMemoryMB = 0.0f;
    int32_t maxAnisotropy = 1;
    bool hasAnisotropicFilter = false;
    int32_t maxTextureUnits = 0;
    int32_t maxCubeMapSize = 0;
    int32_t maxRenderbufferSize = 0;
    int32_t maxTextureArraySlices = 1;
    int32_t maxRenderTargets = 1;
    int32_t maxRandomWriteTargets = 0;
    bool hasNativeShadowMap = false;
    // Per vertex format, the allowed component counts (bit k: k + 1 components).
    uint32_t vertexFormatDimensions[12] = {};
    uint32_t vertexFormatDimensionsTail = 0;
    // Skinned vertices (with blend indices) may keep positions, normals and tangents in other
    // encodings than Float32; when false they are widened before upload.
    bool allowsPackedSkinnedVertices = false;
    // Gamma-space and linear-space default render formats.
    uint32_t defaultLDRFormat[2] = {};
    uint32_t defaultFormat = 0;
    uint32_t defaultHDRFormat = 0;
    uint32_t defaultR16Format = 0;
    // 0 none, 1 restricted, 2 full.
    int32_t npotSupport = 0;
    // The mirror-once wrap mode (textures fall back to mirror without it).
    bool hasMirrorOnceWrap = false;
    // Bit set of the copy kinds (31 all).
    int32_t copyTextureSupport = 0;
    int32_t sparseTextureSupport = 0;
    // 0 none, 1 any, 2 through the vertex shader's layer, 3 multiview.
    int32_t singlePassStereoSupport = 0;

    GraphicsCapsGLES gles;

    // Every bit of usage is in the format's word.
    bool IsFormatSupported(uint32_t format, uint32_t usage) const
    {
        return format < uint32_t(kGraphicsFormatCount) && (formatCaps[format] & usage) == usage;
    }
};

GraphicsCaps& GetGraphicsCaps();
