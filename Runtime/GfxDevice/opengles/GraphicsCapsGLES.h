#pragma once
// The OpenGL ES part of the capability record: the context level, the GPU family read from the
// driver strings, GL limits and the feature flags the back end branches on. Filled once by
// InitGraphicsCapsGLES at device start-up; every other GLES file reads it instead of asking GL.

#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"

#include <cstdint>

struct GraphicsCapsGLES
{
    ContextLevelGLES level = kContextLevelNone;
    bool forceClamped = false;
    int glMajor = 0;
    int glMinor = 0;
    int esMajorVersion = 0;

    // --- Limits ---
    int maxVertexAttributes = 0;
    int maxAASamples = 1;
    int maxUniformBufferBindings = 0;
    int maxTransformFeedbackBuffers = 0;
    int maxShaderStorageBufferBindings = 0;
    int maxAtomicCounterBufferBindings = 0;
    int maxUniformBlockSize = 0;
    int maxVertexUniformComponents = 0;
    int uniformBufferOffsetAlignment = 0;
    int adrenoLimit = -1;
    // The runtime-instancing array size new programs get.
    int defaultInstancingArraySize = 2;
    // Read outside the back end; always 64.
    int constantWord64 = 64;
    // GPU program types the device takes, in order of preference.
    int32_t supportedProgramTypes[10] = {};
    int supportedProgramTypeCount = 0;
    // 2: buffers copy through the copy targets; 1: they do not.
    int bufferCopyMode = 1;
    // GL_DRAW_FRAMEBUFFER or GL_FRAMEBUFFER.
    uint32_t drawFramebufferTarget = 0x8D40;

    // --- GPU family (from the renderer string, Vivante from the vendor) ---
    bool isVideoCore = false;
    bool isPowerVR = false;
    bool isMali = false;
    bool isAdreno = false;
    bool isTegra = false;
    bool isIntel = false;
    bool isNVIDIA = false;
    bool isAMD = false;
    bool isAmdVega = false;
    bool isVivante = false;
    bool isLegacyES2Gpu = false;
    bool isAdreno2xxES2 = false;
    bool hasTiledGpu = false;
    bool hasHiddenSurfaceRemovalGpu = false;
    bool hasDynamicIndexES2 = false;

    // --- Level classes ---
    bool isESLevel = false;
    bool isDesktopLevel = false;
    bool isNotES2 = false;
    bool isES2 = false;
    bool isES3OrAbove = false;
    bool isES31OrAbove = false;
    bool isES31OrGL43 = false;
    bool isDesktopContext = false;

    // --- Features ---
    bool hasInvalidateFramebuffer = false;
    bool useFullClearForLoad = false;
    bool useInvalidateFramebuffer = false;
    bool hasRenderToMipLevel = false;
    bool hasStereo = false;
    bool hasDebugLabel = false;
    // The KHR debug entry points (labels, groups, messages) are in use.
    bool hasKHRDebug = false;
    bool hasNVDepthNonlinear = false;
    bool hasNVCoverageSample = false;
    bool hasIndirectDraw = false;
    bool hasDrawBaseVertex = false;
    bool hasMultisampleRenderbuffer = false;
    bool hasMultisampledRenderToTexture = false;
    bool hasSRGBDecode = false;
    bool hasSRGBTextures = false;
    bool hasTextureView = false;
    bool hasMipMaxLevel = false;
    bool hasMirrorOnce = false;
    bool hasTextureStorage = false;
    bool hasTextureBuffer = false;
    bool hasTextureStorageES2 = false;
    bool hasTextureSwizzle = false;
    bool hasTextureRG = false;
    bool has3DTextures = false;
    bool hasArrayTextures = false;
    bool has3DAndArrayTextures = false;
    bool hasDirectStateAccess = false;
    bool hasSamplerObjects = false;
    bool hasInternalFormatQuery2 = false;
    bool hasVertexTextures = false;
    bool hasNativeDepthTexture = false;
    bool hasPackedDepthStencil = false;
    bool hasDepthStencilTexture = false;
    bool hasBlitFramebuffer = false;
    bool hasReadDrawFramebuffers = false;
    bool hasMultisampleBlitScaled = false;
    bool desktopWithoutES2Compat = false;
    bool hasDrawBuffers = false;
    bool hasDepth24 = false;
    bool hasES2Compatibility = false;
    bool hasES2CompatibilityNoIntel = false;
    bool hasES3Compatibility = false;
    bool hasES31Compatibility = false;
    bool hasES32Compatibility = false;
    bool hasShadowSamplers = false;
    bool hasMapBuffer = false;
    bool hasMapBufferRange = false;
    // glFenceSync and its waits (the buffer pool tells finished frames by them).
    bool hasFenceSync = false;
    bool hasCopyBuffer = false;
    bool hasHighPrecisionFragment = false;
    bool hasShaderTextureLod = false;
    bool hasVertexShaderLayer = false;
    bool hasMultiview = false;
    bool hasMultiviewMultisample = false;
    bool hasLayeredMultisample = false;
    bool hasUniformBuffers = false;
    bool hasBlendPerTarget = false;
    bool hasBlendMinMax = false;
    bool hasBlendAdvanced = false;
    bool hasBlendAdvancedCoherent = false;
    bool hasTimerQuery = false;
    bool hasDisjointTimerQuery = false;
    bool hasClipDistance = false;
    bool hasDepthClamp = false;
    bool hasMultisampleTextures = false;

    // --- Driver workarounds and choices nothing sets yet (they stay false) ---
    bool disableUniformBuffers = false;
    bool useCubeLodWorkaround = false;
    bool defineAdrenoES3 = false;
    bool stripTranspose = false;
    bool srgbWriteOnlyToDisplay = false;
    bool canToggleFramebufferSRGB = false;
    bool defaultBlendZeroOne = false;
    bool hasDebugOutput = false;
    bool useSeparateStencilDiscard = false;
    bool clearBackBufferBeforePresent = false;
    bool finishBeforeFirstUpload = false;
    // glBindBuffer of the element array binds the array buffer again (drivers that lose it).
    bool useArrayBufferRebind = false;
    // Every buffer is bound to the one target index bufferTargetIndex.
    bool bindBuffersToOneTarget = false;
    int bufferTargetIndex = 0;
    // The S3TC rows do not take immutable storage.
    bool forbidS3TCStorage = false;
    // Storage calls get the requested mip count rather than the chain's length.
    bool storageKeepsRequestedMipCount = false;
    // Float formats always allocate through the internal-format column.
    bool useInternalFormatForFloat = false;
    bool hasSRGBWriteControl = false;
    bool hasSeamlessCubeMap = false;
    bool useProgramPointSize = false;
    bool useRetrievableProgramBinary = false;
    // Array uniforms of forms the array-name parser does not take are kept as they are named.
    bool hasArrayUniformsGLES = false;
};

// The GLES part of the current capability record.
GraphicsCapsGLES& GetGraphicsCapsGLES();
