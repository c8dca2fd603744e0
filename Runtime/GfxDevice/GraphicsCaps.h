#pragma once
// What the graphics device can do: one process-wide record that the back end's capability set-up
// fills once at device creation and every device area reads. Defaults describe a device that
// supports none of the optional features.

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/GfxDevice/GraphicsCapsMetal.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Graphics/Format/ColorSpace.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"

#include <cstdint>
#include <string>

enum class GfxDeviceRenderer : int32_t;

// What a device can do with a graphics format: the usage bits of GraphicsCaps::formatCaps, set by
// the back end's capability set-up and tested by the texture and render-texture classes. The
// usage *number* u of the three-argument queries is the bit index (kFormatUsageRender is u = 4).
enum GraphicsFormatUsage : unsigned
{
    kFormatUsageSample = 1u << 0,
    kFormatUsageLinear = 1u << 1,
    kFormatUsageSparse = 1u << 2,
    kFormatUsageRender = 1u << 4,
    kFormatUsageBlend = 1u << 5,
    kFormatUsageGetPixels = 1u << 6,
    kFormatUsageSetPixels = 1u << 7,
    kFormatUsageReadPixels = 1u << 8,
    kFormatUsageLoadStore = 1u << 9,
    kFormatUsageMSAA2 = 1u << 10,
    kFormatUsageMSAA4 = 1u << 11,
    kFormatUsageMSAA8 = 1u << 12,
    kFormatUsageMSAA16 = 1u << 13,
};

// Textures of sizes other than powers of two: none, restricted (no mipmaps), full.
enum class NPOTSupport : int32_t
{
    kNone = 0,
    kRestricted = 1,
    kFull = 2,
};

// A format's fallback in the format table; tests substitute chains of their own.
using GraphicsFormatFallbackLookup = uint32_t (*)(uint32_t format);

struct GraphicsCaps
{
    // Every format word starts as 0x222 (linear filtering, blending, load/store), the device
    // limits below at the values a device without a set-up of its own keeps.
    GraphicsCaps();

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
    // Asynchronous GPU readbacks complete without stalling the device (the OpenGL ES device has
    // none: its requests fail).
    bool hasAsyncGPUReadback = false;
    // The threaded client fetches the real device's two shared dynamic buffers.
    bool clientFetchesSharedDynamicBuffers = false;
    // The device draws quad lists itself (else the dynamic VBO converts them to triangles).
    bool hasNativeQuad = false;
    // OpenGL ES renderers pack dynamic-buffer chunks one after another when set (the OpenGL ES
    // back end leaves it clear: whole-buffer mode).
    bool dynamicBuffersAppendOnGLES = false;
    const int32_t* supportedProgramTypes = nullptr;
    int32_t supportedProgramTypeCount = 0;
    uint32_t formatCaps[kGraphicsFormatCount];
    // B5G6R5 UNorm (format 69) can be read back although it is outside format set B.
    bool hasB5G6R5ReadPixels = false;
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
    // The graphics format of the light attenuation ramp; 0 lets the engine choose (R16 UNorm
    // when it can be sampled, else R8 UNorm).
    uint32_t attenuationFormat = 0;
    // Restricted until a device's set-up finds more (or less).
    NPOTSupport npotSupport = NPOTSupport::kRestricted;
    // The mirror-once wrap mode (textures fall back to mirror without it).
    bool hasMirrorOnceWrap = false;
    // Bit set of the copy kinds (31 all).
    int32_t copyTextureSupport = 0;
    int32_t sparseTextureSupport = 0;
    // 0 none, 1 any, 2 through the vertex shader's layer, 3 multiview.
    int32_t singlePassStereoSupport = 0;
    // Streamed textures can change their loaded mip levels (the texture streaming manager runs).
    bool hasMipStreaming = false;

    // --- Device limits a back end without its own values keeps ---
    float maxLODBias = 16.0f;
    int32_t minMultisampleCount = 1;
    int32_t maxMultisampleCount = 8;
    int32_t maxComputeWorkGroupSize = 256;
    int32_t maxComputeWorkGroupSizeZ = 64;
    int32_t maxTessellationFactor = 128;
    int32_t minTessellationFactor = 1;
    float maxLineWidth = 1.0f;
    int32_t presentInterval = 1;
    int32_t maxFramesInFlight = 2;

    // --- Start-up requirements (CheckGraphicsRequirements) ---
    // Linear colour space can be drawn: sRGB framebuffers.
    bool hasLinearRendering = false;
    // The OpenGL ES level the device was created for: 1 ES 2.0, 2 ES 3.0, 3 ES 3.1, 4 ES 3.1
    // with the extension pack, 5 ES 3.2; 0 for other devices.
    int32_t requiredGLESLevel = 0;
    // The API version the driver reports.
    int32_t apiVersionMajor = 0;
    int32_t apiVersionMinor = 0;

    // --- Memory adjustment (AdjustForMemory); kept for the tiers, nothing here reads them ---
    // Bit 7: the device may keep its full-memory defaults.
    uint8_t memoryClassBits = 0;
    bool hasFullMemoryFeature = false;
    // On renderer 16 the high-tier defaults also need this.
    bool hasHighTierMemoryFeature = false;
    bool useFullMemoryDefaults = false;
    bool useHighTierMemoryDefaults = false;

    // --- Default formats the Metal set-up picks (InitMetalDefaults) ---
    uint32_t defaultDepthFormat = 0;
    uint32_t defaultShadowFormat = 0;
    uint32_t defaultVideoFormat = 0;

    // --- Render textures ---
    int32_t maxRenderTextureSize = 2048;
    bool has3DTextures = false;
    bool hasRenderTo3D = false;
    bool has2DArrayTextures = false;
    bool hasCubeArrayTextures = false;
    // Depth-only (format 142) render textures can be sampled; cube maps of them can be drawn.
    bool hasRenderToDepthTexture = false;
    bool hasRenderToDepthCube = false;
    bool hasMultisample2DArray = false;
    // A multisampled colour surface can be sampled as it is (2-D, 2-D arrays).
    bool hasSampleableMultisample2D = false;
    bool hasSampleableMultisample2DArray = false;
    bool hasMemorylessSurfaces = false;
    bool hasDynamicResolution = false;
    // Texture coordinates start at the bottom row (no projection flip for render textures).
    bool usesOpenGLTextureCoords = true;
    // Sub-rectangle texture uploads are unusable: dynamic textures (font glyphs) are updated
    // through their CPU-side image and applied whole.
    bool partialTextureUpdatesUnsupported = false;
    // The device clears a scissored area; without it a partial clear draws the clear pass.
    bool hasScissoredClear = true;
    // The renderer samples light probes per pixel through proxy-volume 3-D textures; no device
    // of ours sets it yet.
    bool hasLightProbeProxyVolumes = false;
    bool needsDrawnClear = false;
    // A format without a render-texture-format number may still count as a render target.
    bool renderTargetsByGraphicsFormat = false;

    GraphicsCapsGLES gles;
    GraphicsCapsMetal metal;

    // Every bit of the usage mask is in the format's word.
    bool IsFormatSupported(uint32_t format, uint32_t usage) const
    {
        return format < uint32_t(kGraphicsFormatCount) && (formatCaps[format] & usage) == usage;
    }
    // Bit usageNumber (mod 32) of the format's word; format 0 never. With fallbackMode 1 a format
    // without the bit still counts when its fallback chain reaches one with it.
    bool IsFormatSupported(uint32_t format, int usageNumber, int fallbackMode) const;
    // The format when it has the bit, else the first format on its fallback chain that has it;
    // 0 at the chain's end, or when the chain comes round to a format it passed.
    uint32_t FindSupportedFallback(uint32_t format, int usageNumber, GraphicsFormatFallbackLookup fallbackOf = nullptr) const;
    // The usage test texture and shader code ask: the bit, and for sampling usages (0-2) also the
    // sample bit and a texture format, for render usages (4, 5, 8-13) the render bit and a render
    // texture format (or render targets by graphics format).
    bool IsFormatUsable(uint32_t format, int usageNumber) const;
    // The format when usable, else the lowest-numbered usable format of the same components,
    // block size and kind, sRGB when the format is; for a compressed format its usable fallback
    // instead. 0 when none.
    uint32_t FindCompatibleFormat(uint32_t format, int usageNumber) const;
    // The format's usage word (0 outside the table).
    uint32_t GetFormatCaps(uint32_t format) const;
    // The two fixed format sets of the device set-ups (A: CPU pixel access, B: read-back).
    static bool IsInFormatSetA(uint32_t format);
    static bool IsInFormatSetAOrFlagged(uint32_t format);
    bool IsInFormatSetB(uint32_t format) const;

    // After the device is up: the memory-class defaults from the physical memory, then the
    // graphics-capabilities-changed callbacks. Main thread.
    void AdjustForMemory(GfxDeviceRenderer renderer);
    // The Metal back end's format words: baseBits | 0x222 (0x226 with sparse textures) for every
    // format, the sampled formats of its 72-row table (one flag per texture format 0-71) and its
    // render formats (one flag per built-in render-texture format 0-28, both colour spaces).
    void InitMetalFormats(uint32_t baseBits, const bool* sampledTextureFormats, const bool* renderTextureFormats);
    void InitMetalDefaults(ColorSpace activeColorSpace);
    void ClearDescriptionStrings();

    // The multisampling bit of the format for a sample count (0 for counts the bits do not name).
    uint32_t GetMultisampleSupport(uint32_t format, int samples) const;
    // The depth graphics format for a depth-buffer kind (1 16-bit, 2 24-bit with stencil; 0 none).
    uint32_t GetDepthFormatForKind(int depthKind) const;
    // The format itself when it can be rendered, else the first renderable format of the same
    // channel layout, size and kind; 0 when none.
    uint32_t GetCompatibleRenderFormat(uint32_t format) const;
};

GraphicsCaps& GetGraphicsCaps();

// The graphics format of a built-in render-texture format (0-28): its first format-table entry,
// in its sRGB form when asked (else linear); 0 for none.
uint32_t GetBuiltinRenderTextureGraphicsFormat(int renderTextureFormat, bool sRGB);

// Empty when the device can run the player, else why not (the renderer name filled in). The
// player's graphics start-up fails on a non-empty answer.
core::string CheckGraphicsRequirements(const GraphicsCaps& caps, GfxDeviceRenderer renderer, ColorSpace activeColorSpace);

// A texture without mip maps may have any size; with them only under full support.
bool IsNonPowerOfTwoTextureAllowed(bool hasMipMaps);
