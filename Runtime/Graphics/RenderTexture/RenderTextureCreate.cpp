// RenderTexture: validation against the device, the colour format it will get, creation of the
// device surfaces, release, mips and multisample resolves.
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureInternal.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Profiler/ProfilerMarker.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Runtime/Graphics/RenderTexture"

namespace RTD = RenderTextureDetail;

namespace RenderTextureCreation
{
    // The bit test clears the lowest set bit: 8 & 7 is 0, so 8 passes, while 12 & 11 is 8, so 12
    // fails. Zero would pass the bit test, hence the separate check for a positive value.
    bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

    // The text must hold a %s and then a %d, in that order, for the format's name and its number.
    void ErrorFormat(int instanceID, const char* text, uint32_t format)
    {
        TRELM_ERROR_OBJECT(instanceID, text, GetFormatString(format).c_str(), int(format));
    }

    // The depth-only formats the device can render.
    bool IsSupportedDepthOnlyFormat(int format, const GraphicsCaps& caps)
    {
        return (format == kFormatDepthAuto && caps.hasRenderToDepthTexture) || (format == kFormatShadowAuto && caps.hasNativeShadowMap);
    }

    // The colour surface of a depth-only texture: nothing is drawn into it.
    uint32_t DummyColorFormat(const GraphicsCaps& caps)
    {
        // The 4-bit-per-channel formats come first because they take 16 bits a pixel instead of
        // 32. The last choice is returned without asking the device.
        if (caps.IsFormatSupported(kFormatRGBA4_UNorm, kFormatUsageRender))
            return kFormatRGBA4_UNorm;
        if (caps.IsFormatSupported(kFormatBGRA4_UNorm, kFormatUsageRender))
            return kFormatBGRA4_UNorm;
        return kFormatRGBA8_UNorm;
    }

    int ResolveFormatQuietly(int format, bool allowFallback, int instanceID, bool log, bool* refused = nullptr);

    // Category 0: the render category.
    const ProfilerMarker s_ResolveMarker(0, "RenderTexture.ResolveAA");
}

namespace RTC = RenderTextureCreation;

// Scans the formats in ascending order, starting at 1. The first one that matches both the legacy
// format and the sRGB choice wins; failing that, the first match with the other encoding is used.
// The "no format" value matches nothing, so it gives RGBA8 UNorm even when sRGB was asked for.
uint32_t GraphicsFormatForLegacyRenderTextureFormat(int legacyFormat, bool srgb)
{
    uint32_t any = 0;
    for (uint32_t format = 1; format < uint32_t(kGraphicsFormatCount); ++format)
    {
        if (GraphicsFormatToRenderTextureFormat(format) != legacyFormat || legacyFormat == int(kNoRenderTextureFormat))
            continue;
        if (IsSRGBFormat(format) == srgb)
            return format;
        if (any == 0)
            any = format;
    }
    return any != 0 ? any : kFormatRGBA8_UNorm;
}

// With fallback allowed, the result is a format the device offers in place of the requested one.
// Without it, the requested format comes back unchanged even when it cannot be rendered, so the
// caller has to test support itself. Either way the result is 0 when nothing compatible exists.
// The refused flag is written only on the path without fallback, so callers must initialise it.
int RenderTextureCreation::ResolveFormatQuietly(int format, bool allowFallback, int instanceID, bool log, bool* refused)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const uint32_t requested = uint32_t(format);
    const uint32_t compatible = caps.GetCompatibleRenderFormat(requested);
    if (compatible == 0)
    {
        if (log)
            ErrorFormat(instanceID, "Failed to create RenderTexture with %s (%d) format. The platform doesn't support that format, and it doesn't have a compatible format.", requested);
        return 0;
    }
    // Any colour space other than linear counts as gamma here, and an sRGB format is then replaced
    // or refused even if the device could render it.
    const bool gammaWithSRGB = GetActiveColorSpace() != ColorSpace::Linear && IsSRGBFormat(requested);
    if (allowFallback)
    {
        if (gammaWithSRGB)
        {
            if (log)
                RTD::Warn("Requested RenderTexture with sRGB format. sRGB formats are not supported in gamma mode, fallback to a UNorm format.", instanceID);
            // The linear counterpart is taken of the compatible format, not of the requested one,
            // so both substitutions apply at once.
            return int(GetLinearFormat(compatible));
        }
        if (compatible != requested && log)
            TRELM_WARNING_OBJECT(instanceID,
                "Requested RenderTexture format %s (%d) is not supported on this platform, using %s (%d) fallback format",
                GetFormatString(requested).c_str(), int(requested), GetFormatString(compatible).c_str(), int(compatible));
        return int(compatible);
    }
    // A refused sRGB format could still be renderable: the refusal itself ends validation.
    if (refused != nullptr)
        *refused = gammaWithSRGB;
    // The messages below have no influence on the result, so a quiet call can leave here.
    if (!log)
        return format;
    if (gammaWithSRGB)
        RTD::Error("Failed to create RenderTexture with an sRGB format. sRGB formats are not supported in gamma mode.", instanceID);
    else if (!caps.IsFormatSupported(requested, kFormatUsageRender))
        TRELM_ERROR_OBJECT(instanceID,
            "Failed to create RenderTexture with %s (%d) format. That format isn't supported. You can use %s (%d) format instead.",
            GetFormatString(requested).c_str(), int(requested), GetFormatString(compatible).c_str(), int(compatible));
    return format;
}

int RenderTexture::ResolveColorFormat(int format, bool allowFallback, int instanceID)
{
    return RTC::ResolveFormatQuietly(format, allowFallback, instanceID, true);
}

// Runs the checks in order and stops at the first failure. Adjustments are written to the
// descriptor as they are made, so a false return can leave an already halved size behind. The
// colour format is checked but not replaced: the descriptor keeps the requested one, and Create
// resolves it again.
bool RenderTexture::ValidateDesc(RenderTextureDesc& desc, const GraphicsCaps& caps, const RenderTexture* rt)
{
    const int id = rt != nullptr ? rt->GetInstanceID() : 0;
    if (desc.width <= 0 || desc.height <= 0)
    {
        RTD::Error("RenderTexture.Create failed: width & height must be larger than 0", id);
        return false;
    }
    // Runs before the size limit below, so a cube that gets shrunk is already square and both
    // sides halve together.
    if (desc.dimension == kRTDimensionCube && (!RTC::IsPowerOfTwo(desc.width) || !RTC::IsPowerOfTwo(desc.height) || desc.width != desc.height))
    {
        RTD::Error("RenderTexture.Create failed: cube maps must be power of two and width must match height", id);
        return false;
    }
    const int maxSize = caps.maxRenderTextureSize;
    if (desc.width > maxSize || desc.height > maxSize)
    {
        // Only power of two sizes are shrunk, because they halve without a remainder; other
        // oversized textures fail.
        if (!RTC::IsPowerOfTwo(desc.width) || !RTC::IsPowerOfTwo(desc.height))
        {
            RTD::Error("RenderTexture.Create failed: requested size is too large.", id);
            return false;
        }
        // The halving below never goes under 4, so with a smaller limit the loop would not end.
        if (maxSize < 4)
        {
            TRELM_ERROR_OBJECT(id, "RenderTexture.Create failed: maxRenderTextureSize(%d) is too small", maxSize);
            return false;
        }
        // Both sides halve together, which keeps the aspect ratio until one reaches 4. With a
        // limit of 8192, a 16384 x 4096 texture becomes 8192 x 2048 after one pass.
        while (desc.width > maxSize || desc.height > maxSize)
        {
            desc.width = std::max(desc.width / 2, 4);
            desc.height = std::max(desc.height / 2, 4);
        }
    }
    // A depth-only format skips the colour checks, since its colour surface is a dummy. If the
    // device lacks the matching depth or shadow support, the format goes through the colour path
    // like any other.
    const bool depthOnly = RTC::IsSupportedDepthOnlyFormat(desc.colorFormat, caps);
    if (!depthOnly)
    {
        bool refused = false;
        const uint32_t format = uint32_t(RTC::ResolveFormatQuietly(desc.colorFormat, !desc.Has(kRTFlagNoCompatibleFormat), id, true, &refused));
        if (refused)
            return false;
        // Needed even after resolution, which hands back the requested format untouched when
        // fallback is off.
        if (!caps.IsFormatSupported(format, kFormatUsageRender))
        {
            RTC::ErrorFormat(id, "RenderTexture.Create failed: format unsupported - %s (%d).", format);
            return false;
        }
        // The load/store test uses the linear counterpart, so an sRGB format is not turned down
        // for its encoding alone.
        if (desc.Has(kRTFlagRandomWrite) && !caps.IsFormatSupported(GetLinearFormat(format), kFormatUsageLoadStore))
        {
            RTC::ErrorFormat(id, "RenderTexture.Create failed: format unsupported for random writes - %s (%d).", format);
            return false;
        }
    }
    if (desc.dimension == kRTDimensionCube && depthOnly && !caps.hasRenderToDepthCube)
    {
        RTD::Error("RenderTexture.Create failed: depth cubemap not supported.", id);
        return false;
    }
    if (desc.dimension == kRTDimensionCubeArray && !caps.hasCubeArrayTextures)
    {
        RTD::Error("RenderTexture.Create failed: CubeArray textures are not supported.", id);
        return false;
    }
    if (desc.dimension == kRTDimension2DArray && !caps.has2DArrayTextures)
    {
        RTD::Error("RenderTexture.Create failed: 2DArray textures are not supported.", id);
        return false;
    }
    // Random writes can fill a volume without rendering to it, so that flag stands in for
    // render-to-3D support. 3D textures themselves are required in both cases.
    if (desc.dimension == kRTDimension3D && !(caps.has3DTextures && (caps.hasRenderTo3D || desc.Has(kRTFlagRandomWrite))))
    {
        RTD::Error("RenderTexture.Create failed: volume texture not supported.", id);
        return false;
    }
    if (desc.Has(kRTFlagRandomWrite) && (desc.memoryless & kRTMemorylessColor) != 0)
    {
        RTD::Warn("RenderTexture.Create: enableRandomWrite and RenderTextureMemoryless.Color are not compatible, excluding RenderTextureMemoryles.Color.", id);
        desc.memoryless &= ~kRTMemorylessColor;
    }
    if (depthOnly)
    {
        if (desc.dimension == kRTDimension3D)
        {
            RTD::Error("RenderTexture.Create failed: 3D textures with depth are not supported.", id);
            return false;
        }
        // A depth-only texture has nothing but its depth to offer, so a missing depth buffer is
        // added rather than reported as a failure.
        if (desc.depthFormat == kRTDepthNone)
        {
            RTD::Warn("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to a 16 bit depth buffer.", id);
            desc.depthFormat = kRTDepth16;
        }
    }
    if (desc.colorFormat == kFormatShadowAuto)
        desc.shadowSamplingMode = 0;
    return true;
}

// Works in stages: validate, settle format, mips and sample count, decide which surface gets which
// texture ID, build the flags, create the surfaces, then register them. The order matters because
// later stages use the settled values, not the descriptor's. The settled sample count and mip
// choice are not written back to the descriptor.
bool RenderTexture::Create(RenderSurfaceBase* colorToShare, RenderSurfaceBase* depthToShare, bool skipValidation)
{
    if (IsCreated())
        return true;
    if (!IsGfxDeviceValid())
        return false;
    // Neither main surface exists at this point. The call resets the byte count and the shared
    // marks, so the new surfaces start from a known state.
    DestroySurfaces();
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int id = GetInstanceID();
    if (!skipValidation && !ValidateDesc(m_Desc, caps, this))
        return false;

    const bool depthOnly = RTC::IsSupportedDepthOnlyFormat(m_Desc.colorFormat, caps);
    // Validation logged what resolution has to say; without it the messages come now.
    uint32_t colorFormat = depthOnly ? RTC::DummyColorFormat(caps)
                                     : uint32_t(RTC::ResolveFormatQuietly(m_Desc.colorFormat, !m_Desc.Has(kRTFlagNoCompatibleFormat), id, skipValidation));
    const int dimension = m_Desc.dimension;
    const bool linear = GetActiveColorSpace() == ColorSpace::Linear;
    // sRGB writes need the flag, linear colour space and a format that is not floating point; the
    // format tested is the resolved one.
    m_SRGBWrite = m_Desc.Has(kRTFlagSRGB) && linear && !IsFloatFormat(colorFormat);

    bool mips = m_Desc.Has(kRTFlagMipMap) && !depthOnly;
    // Sizes that are not powers of two lose their mips, without a message, unless the device
    // supports such textures in full.
    if (mips && (!RTC::IsPowerOfTwo(m_Desc.width) || !RTC::IsPowerOfTwo(m_Desc.height)) && caps.npotSupport != NPOTSupport::kFull)
        mips = false;

    int samples = std::clamp(m_Desc.antiAliasing, 1, 32);
    // Colour and depth are drawn together and need the same sample count. The count is halved
    // until the device reports the same non-zero support for both formats. If 8 is requested and
    // only 4 matches, 8 is tried first and then 4 is taken; with no match the texture gets 1
    // sample. Dimensions other than 2D, and 2D arrays on capable devices, go straight to 1.
    // Without a depth format the request is not tested here.
    if (m_Desc.depthFormat != kRTDepthNone && samples >= 2)
    {
        const bool dimensionAllows = dimension == kRTDimension2D || (dimension == kRTDimension2DArray && caps.hasMultisample2DArray);
        int chosen = 1;
        const uint32_t depthGraphicsFormat = caps.GetDepthFormatForKind(m_Desc.depthFormat);
        for (int n = samples; dimensionAllows && n >= 2; n /= 2)
        {
            const uint32_t depthSupport = caps.GetMultisampleSupport(depthGraphicsFormat, n);
            if (depthSupport != 0 && depthSupport == caps.GetMultisampleSupport(colorFormat, n))
            {
                chosen = n;
                break;
            }
        }
        samples = chosen;
    }
    const bool multisampled = samples > 1;
    // Must follow the sample search: a texture that asked for multisampling but ended with 1
    // sample keeps its mips.
    if (multisampled)
        mips = false;
    const bool bindMS = m_Desc.Has(kRTFlagBindMS);
    // True when samplers can read the multisampled surface itself, so that no resolved copy is
    // needed.
    const bool directlyUsable = multisampled && ((dimension == kRTDimension2D && caps.hasSampleableMultisample2D) ||
                                                  (dimension == kRTDimension2DArray && caps.hasSampleableMultisample2DArray) || bindMS);

    // The main texture ID belongs to whichever surface samplers read. That is the colour surface
    // by default, the resolved surface when the multisampled one cannot be sampled, and the depth
    // surface for depth-only textures.
    TextureID colorID = m_TexID;
    TextureID resolvedID = 0;
    TextureID depthID = 0;
    m_SecondaryTexInUse = false;
    if (multisampled && !directlyUsable)
    {
        resolvedID = m_TexID;
        colorID = 0;
    }
    if (depthOnly)
    {
        colorID = 0;
        resolvedID = 0;
        // A multisampled depth surface gets the main ID only when a flag asks for it; otherwise it
        // has none and cannot be sampled through this texture.
        depthID = (multisampled && !m_Desc.Has(kRTFlagDepthKeepsTextureID) && !bindMS) ? 0 : m_TexID;
    }
    else
    {
        // The main ID is already taken by colour here, so a depth surface that can be sampled uses
        // the secondary ID. This covers single-sampled 2D and 2D array textures, and multisampled
        // arrays only when they are directly usable and meant for VR.
        const bool sampleable = caps.hasRenderToDepthTexture && m_Desc.depthFormat != kRTDepthNone &&
                                ((dimension == kRTDimension2D && !multisampled) ||
                                 (dimension == kRTDimension2DArray && (!multisampled || (directlyUsable && m_Desc.vrUsage != 0))));
        if (m_Desc.Has(kRTFlagSampleableDepth) || sampleable)
        {
            depthID = m_SecondaryTexID;
            m_SecondaryTexInUse = true;
        }
    }

    // The volume depth counts only for 3D and array textures; a 2D or cube texture has one slice
    // whatever the descriptor says.
    const int slices = (dimension == kRTDimension2D || dimension == kRTDimensionCube) ? 1 : m_Desc.volumeDepth;
    const bool dynamicScale = m_Desc.Has(kRTFlagDynamicallyScalable) && caps.hasDynamicResolution;
    const bool noFlip = !m_Desc.Has(kRTFlagAllowVerticalFlip);
    uint32_t colorFlags = 0;
    // Mip flags follow the settled choice, not the descriptor, so a texture that lost its mips
    // above does not ask the device to generate them.
    if (mips)
        colorFlags |= 0x2;
    if (m_SRGBWrite)
        colorFlags |= 0x4;
    if (m_Desc.Has(kRTFlagRandomWrite))
        colorFlags |= 0x10;
    if (mips && m_Desc.Has(kRTFlagAutoGenerateMips))
        colorFlags |= 0x80;
    if (dynamicScale)
        colorFlags |= 0x100;
    // Which memoryless bit counts depends on the settled sample count: the colour bit for 1
    // sample, the MSAA bit for more. A descriptor with only the MSAA bit therefore keeps its
    // colour in memory when it ends up single-sampled.
    if (((m_Desc.memoryless & kRTMemorylessColor) != 0 && !multisampled) || ((m_Desc.memoryless & kRTMemorylessMSAA) != 0 && multisampled))
        colorFlags |= kSurfaceMemoryless;
    if (bindMS)
        colorFlags |= 0x4000;
    if (m_AllocateColorWithVRDevice)
        colorFlags |= 0x400;
    if (m_Desc.vrUsage != 0)
        colorFlags |= 0x200;
    if (noFlip)
        colorFlags |= 0x8000;
    // The dummy colour surface of a depth-only texture attaches nothing. A multisampled
    // surface without an ID still needs storage (renderbuffers), so it does not get the flag.
    const uint32_t dummyFlag = depthOnly ? kSurfaceNoNativeStorage : 0;

    auto usable = [](RenderSurfaceBase* shared) { return shared != nullptr && (shared->flags & kSurfaceNoNativeStorage) == 0; };
    // Both marks are set before anything is created, so that the clean-up after a failure releases
    // only what this texture made and leaves borrowed surfaces alone.
    m_ColorShared = usable(colorToShare);
    m_DepthShared = usable(depthToShare);
    m_ColorSurface = m_ColorShared ? colorToShare
                                         : device.CreateRenderSurfaceColor(colorID, m_Desc.width, m_Desc.height, samples, slices, dimension, int(colorFormat), colorFlags | dummyFlag);
    // The resolved surface has 1 sample and otherwise the same shape as the colour surface. The
    // memoryless flag is taken off because the resolved result has to be stored for samplers to
    // read it.
    if (multisampled && !directlyUsable && !bindMS && !m_Desc.Has(kRTFlagNoResolvedColorSurface) && !depthOnly)
        m_ResolvedColorSurface = device.CreateRenderSurfaceColor(resolvedID, m_Desc.width, m_Desc.height, 1, slices, dimension, int(colorFormat), colorFlags & ~kSurfaceMemoryless);
    if (multisampled && !caps.usesOpenGLTextureCoords)
        m_VerticallyFlipped = true;

    uint32_t depthFlags = 0;
    if (m_Desc.colorFormat == kFormatShadowAuto)
        depthFlags |= 0x8;
    if (m_Desc.Has(kRTFlagDepthCreateFlag))
        depthFlags |= 0x20;
    if ((m_Desc.memoryless & kRTMemorylessDepth) != 0)
        depthFlags |= kSurfaceMemoryless;
    if (dynamicScale)
        depthFlags |= 0x100;
    // A texture without depth still gets a depth surface object. It is marked as having no storage
    // unless it carries a texture ID.
    if (m_Desc.depthFormat == kRTDepthNone)
        depthFlags |= kSurfaceNoDepthScaling | (depthID == 0 ? kSurfaceNoNativeStorage : 0);
    if (m_Desc.vrUsage != 0)
        depthFlags |= 0x200 | (m_AllocateDepthWithVRDevice ? 0x400 : 0);
    m_DepthBoundAsMS = bindMS || (multisampled && m_Desc.Has(kRTFlagSampleableDepth));
    if (m_DepthBoundAsMS)
        depthFlags |= 0x4000;
    if (noFlip)
        depthFlags |= 0x8000;
    m_DepthSurface = m_DepthShared ? depthToShare
                                         : device.CreateRenderSurfaceDepth(depthID, m_Desc.width, m_Desc.height, samples, slices, dimension, m_Desc.depthFormat, depthFlags);

    // Both surfaces must exist, even a dummy colour surface or a depth surface without storage, so
    // a null one always means failure. The other may have been made already and is released here.
    if (m_ColorSurface == nullptr || m_DepthSurface == nullptr)
    {
        RTD::Error("RenderTexture.Create failed", id);
        DestroySurfaces();
        return false;
    }
    UpdateTexelSizeAndMips();
    // The descriptor may still ask for mips that were dropped above, so the count is forced to
    // match the surfaces.
    if (!mips)
        m_MipCount = 1;
    // The amount is remembered so that DestroySurfaces takes exactly the same number off the total
    // later.
    m_RegisteredBytes = GetRuntimeMemorySize();
    RTD::AddDeviceBytes(m_RegisteredBytes);
    RegisterTextureID(m_TexID, this);
    if (m_SecondaryTexInUse)
        RegisterTextureID(m_SecondaryTexID, this);
    // A borrowed surface is neither renamed nor registered to this texture, and DestroySurfaces
    // likewise does not unregister it.
    if (!m_ColorShared)
    {
        device.SetRenderSurfaceName(m_ColorSurface, GetName());
        RTD::RegisterSurface(m_ColorSurface, id);
    }
    if (!m_DepthShared)
    {
        device.SetRenderSurfaceName(m_DepthSurface, GetName());
        RTD::RegisterSurface(m_DepthSurface, id);
    }
    ApplySettings();
    return true;
}

// A null result covers both a null argument and a failed creation; callers that must tell them
// apart have to check the argument first.
RenderTexture* RenderTexture::CreateIfNeeded(RenderTexture* rt)
{
    if (rt == nullptr)
        return nullptr;
    return rt->Create() ? rt : nullptr;
}

// Looks for a binding before destroying anything. GetActive(0) covers the usual case; the scan
// then finds textures bound only in a higher colour slot or as depth. Only the first match is
// reported.
void RenderTexture::Release()
{
    if (IsCreated() && IsGfxDeviceValid())
    {
        GfxDevice& device = GetGfxDevice();
        const char* warning = nullptr;
        if (GetActive(0) == this)
            warning = "Releasing render texture that is set to be RenderTexture.active!";
        else
        {
            for (int i = 0; i < kMaxColorRenderTargets && warning == nullptr; ++i)
            {
                const RenderSurfaceBase* active = device.GetActiveRenderColorSurface(i);
                if (active != nullptr && (active == m_ColorSurface || active == m_ResolvedColorSurface || active == m_DepthSurface))
                    warning = "Releasing render texture that has a target bound as an active color surface!";
            }
            if (warning == nullptr && m_DepthSurface != nullptr && device.GetActiveRenderDepthSurface() == m_DepthSurface)
                warning = "Releasing render texture that has a target bound as an active depth surface!";
        }
        if (warning != nullptr)
        {
            RTD::Warn(warning, GetInstanceID());
            // Has to come before the surfaces are destroyed, or the device would still have them
            // bound as its target.
            SetActive(nullptr);
        }
    }
    DestroySurfaces();
}

// Also serves as the clean-up for a half-finished Create, so it must cope with surfaces that were
// never made. Unregistering comes first because it needs the pointers that the release below gives
// up.
void RenderTexture::DestroySurfaces()
{
    if (!m_ColorShared)
        RTD::UnregisterSurface(m_ColorSurface);
    if (!m_DepthShared)
        RTD::UnregisterSurface(m_DepthSurface);
    RTD::SubtractDeviceBytes(m_RegisteredBytes);
    // Zeroing the count makes a repeated call subtract nothing.
    m_RegisteredBytes = 0;
    // With no device there is nothing to release through, so the pointers are simply forgotten.
    if (!IsGfxDeviceValid())
    {
        m_ColorSurface = m_ResolvedColorSurface = m_DepthSurface = nullptr;
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (!m_ColorShared)
        device.ReleaseRenderSurfaceData(&m_ColorSurface);
    // The resolved surface is never borrowed, so it is released without a check.
    device.ReleaseRenderSurfaceData(&m_ResolvedColorSurface);
    if (!m_DepthShared)
        device.ReleaseRenderSurfaceData(&m_DepthSurface);
    // Borrowed pointers are dropped here without being released; after this IsCreated is false and
    // the setters work again.
    m_ColorSurface = m_ResolvedColorSurface = m_DepthSurface = nullptr;
    m_ColorShared = m_DepthShared = false;
}

void RenderTexture::ReleaseAll()
{
    // Release can reach the device and log: walk a copy, re-checking each texture.
    const std::vector<RenderTexture*> textures = RTD::GetList();
    for (RenderTexture* texture : textures)
    {
        const std::vector<RenderTexture*>& live = RTD::GetList();
        // Only the pointer value is compared, so a texture that has left the list in the meantime
        // is skipped without being touched.
        if (std::find(live.begin(), live.end(), texture) != live.end())
            texture->Release();
    }
}

// Meant for textures that have mips but do not generate them automatically; every other case logs
// an error and changes nothing. The texture is not created on demand.
void RenderTexture::GenerateMips()
{
    if (m_ColorSurface == nullptr)
    {
        RTD::Error("RenderTexture.GenerateMips failed: render texture is not rendered into yet, or does not have a color surface.", GetInstanceID());
        return;
    }
    if (!m_Desc.Has(kRTFlagMipMap))
    {
        RTD::Error("RenderTexture.GenerateMips failed: render texture does not have mip maps (set useMipMap to true).", GetInstanceID());
        return;
    }
    if (m_Desc.Has(kRTFlagAutoGenerateMips))
    {
        RTD::Error("RenderTexture.GenerateMips failed:  mipmaps for this render texture are generated automatically (set autoGenerateMips to false to disable that behavior).", GetInstanceID());
        return;
    }
    if (IsGfxDeviceValid())
        GetGfxDevice().GenerateMips(m_ColorSurface);
}

void RenderTexture::ResolveAntiAliasedSurface()
{
    // Textures without a resolved surface, such as single-sampled or directly sampled ones, have
    // nothing to resolve and return quietly.
    if (m_ResolvedColorSurface == nullptr || !IsGfxDeviceValid())
        return;
    ProfilerMarkerScope scope(RTC::s_ResolveMarker);
    GetGfxDevice().ResolveColorSurface(m_ColorSurface, m_ResolvedColorSurface);
}

// Neither texture is created on demand; if either lacks a colour surface nothing happens.
void RenderTexture::ResolveAntiAliasedSurface(RenderTexture& target)
{
    if (!IsGfxDeviceValid() || m_ColorSurface == nullptr || target.m_ColorSurface == nullptr)
        return;
    ProfilerMarkerScope scope(RTC::s_ResolveMarker);
    GetGfxDevice().ResolveColorSurface(m_ColorSurface, target.m_ColorSurface);
    // The resolve copies the image as it stands, so the target must take over its orientation as
    // well.
    target.m_VerticallyFlipped = m_VerticallyFlipped;
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    // Creates the texture when needed, so a grab can be its first use.
    if (CreateIfNeeded(this) == nullptr || !IsGfxDeviceValid())
        return;
    RenderSurfaceBase* destination = m_Desc.antiAliasing > 1 ? m_ResolvedColorSurface : m_ColorSurface;
    if (destination == nullptr)
        return;
    ClampRectToSize(x, y, width, height);
    // A memoryless surface keeps no contents in memory, so pixels copied into it would be lost.
    if ((destination->flags & kSurfaceMemoryless) != 0)
    {
        RTD::Error("Cannot grab pixels into RenderTexture from memoryless texture. Remove memoryless flag from Texture.", GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(destination, x, y, width, height);
    device.CountScreenGrab();
}

// Colour and depth are handled separately, and a surface that does not exist is skipped, so the
// call also works on a texture that was never created.
void RenderTexture::DiscardContents(RenderTexture* rt, bool color, bool depth)
{
    if (!IsGfxDeviceValid())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* colorSurface = rt != nullptr ? rt->m_ColorSurface : device.GetBackBufferColorSurface();
    RenderSurfaceBase* depthSurface = rt != nullptr ? rt->m_DepthSurface : device.GetBackBufferDepthSurface();
    if (color && colorSurface != nullptr)
        device.DiscardContents(colorSurface, 0);
    if (depth && depthSurface != nullptr)
        device.DiscardContents(depthSurface, 0);
}
