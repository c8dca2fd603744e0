/*
 * Holds the process-wide capability record and answers from it which graphics formats can be used
 * for what, and what to use instead. The queries rest on formatCaps, one word of usage bits per
 * format, combined with the static format table. For Metal, InitMetalFormats rebuilds those words
 * and InitMetalDefaults then picks default formats from them, so they run in that order.
 * AdjustForMemory derives the memory flags from fields set earlier and notifies listeners, while
 * CheckGraphicsRequirements only reads a record and words the reason for a refusal.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/FormatCapsGLES.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Utilities/Word.h"
#include "Platform/DeviceInfo/DeviceInfo.h"

#include <algorithm>
#include <bitset>
#include <iterator>

namespace
{
    GraphicsCaps s_GraphicsCaps;

    // The flags that make two formats the same kind (sRGB, UNorm, SNorm, integers, floats).
    constexpr uint32_t kKindFlags = kFormatFlagSRGB | kFormatFlagNormalized | kFormatFlagUnsigned | kFormatFlagSigned | kFormatFlagInteger |
                                    kFormatFlagFloat | kFormatFlagDepth | kFormatFlagStencil | kFormatFlagCompressed | kFormatFlagPacked;
    // The classes a compatible format must share (sRGB-ness is compared on its own).
    constexpr uint32_t kClassFlags = kFormatFlagNormalized | kFormatFlagUnsigned | kFormatFlagSigned | kFormatFlagInteger | kFormatFlagFloat |
                                     kFormatFlagDepth | kFormatFlagStencil;

    // Both lists hold format numbers and are searched linearly, so their order does not matter.
    // Set A grants the pixel get and set bits and set B the read-back bit in InitMetalFormats.
    constexpr uint32_t kFormatSetA[] = {1, 2, 3, 4, 5, 6, 7, 8, 21, 54, 87, 88, 66, 69, 45, 46, 48, 49, 50, 52, 89, 73};
    constexpr uint32_t kFormatSetB[] = {2, 3, 4, 6, 7, 8, 87, 88, 45, 21, 48, 52, 89};
    static_assert(std::size(kFormatSetA) == 22 && std::size(kFormatSetB) == 13);

    // Below this much physical memory (MiB) a device keeps the reduced defaults.
    constexpr int kLowMemoryMB = 450;
    // Also the number of flags InitMetalFormats reads from its renderTextureFormats array.
    constexpr int kBuiltinRenderTextureFormatCount = 29;

    template<size_t N>
    bool Contains(const uint32_t (&set)[N], uint32_t format)
    {
        return std::find(std::begin(set), std::end(set), format) != std::end(set);
    }

    // A plain function, so that its address fits GraphicsFormatFallbackLookup.
    uint32_t TableFallback(uint32_t format) { return GetGraphicsFormatDesc(format).fallbackFormat; }

}

// formatCaps has no initializer in the class, so without this fill the words of a local record
// would be indeterminate.
GraphicsCaps::GraphicsCaps()
{
    std::fill(std::begin(formatCaps), std::end(formatCaps), 0x222u);
}

GraphicsCaps& GetGraphicsCaps()
{
    return s_GraphicsCaps;
}

uint32_t GetBuiltinRenderTextureGraphicsFormat(int renderTextureFormat, bool sRGB)
{
    // Format 0 means none and is skipped. The first match is converted to the requested form, so
    // it does not matter whether the table lists the linear or the sRGB variant first.
    for (uint32_t format = 1; format < uint32_t(kGraphicsFormatCount); ++format)
        if (GraphicsFormatToRenderTextureFormat(format) == renderTextureFormat)
            return sRGB ? uint32_t(GetSRGBFormat(format)) : uint32_t(GetLinearFormat(format));
    return 0;
}

bool IsNonPowerOfTwoTextureAllowed(bool hasMipMaps)
{
    // kNone and kRestricted give the same answer here: only full support admits mip maps.
    return !hasMipMaps || s_GraphicsCaps.npotSupport == NPOTSupport::kFull;
}

// The result is the masked bit, not a sample count or 1: 4 samples give 0x800 when supported. A
// count of 1 has no bit and gives 0.
uint32_t GraphicsCaps::GetMultisampleSupport(uint32_t format, int samples) const
{
    uint32_t bit = 0;
    switch (samples)
    {
    case 2: bit = kFormatUsageMSAA2; break;
    case 4: bit = kFormatUsageMSAA4; break;
    case 8: bit = kFormatUsageMSAA8; break;
    case 16: bit = kFormatUsageMSAA16; break;
    default: return 0;
    }
    return format < uint32_t(kGraphicsFormatCount) ? formatCaps[format] & bit : 0;
}

uint32_t GraphicsCaps::GetDepthFormatForKind(int depthKind) const
{
    // D16, D24 S8, D32 float; with stencil D24 S8, D32 float S8.
    static const uint32_t k16[] = {kFormatD16_UNorm, kFormatD24_UNorm_S8_UInt, kFormatD32_SFloat};
    // Both candidates carry stencil, so a request for kind 2 or above never ends in a format
    // without it. Kind 1 may move up to a deeper format when D16 cannot be rendered.
    static const uint32_t k24[] = {kFormatD24_UNorm_S8_UInt, kFormatD32_SFloat_S8_UInt};
    if (depthKind <= 0)
        return 0;
    const uint32_t* candidates = depthKind == 1 ? k16 : k24;
    const int count = depthKind == 1 ? 3 : 2;
    // The two-argument overload takes a bit mask, so kFormatUsageRender is passed as it is; the
    // three-argument one would need the number 4.
    for (int i = 0; i < count; ++i)
        if (IsFormatSupported(candidates[i], kFormatUsageRender))
            return candidates[i];
    return 0;
}

uint32_t GraphicsCaps::GetCompatibleRenderFormat(uint32_t format) const
{
    if (format == 0 || format >= uint32_t(kGraphicsFormatCount))
        return 0;
    if (IsFormatSupported(format, kFormatUsageRender))
        return format;
    const GraphicsFormatDesc& wanted = GetGraphicsFormatDesc(format);
    // kKindFlags includes the sRGB, compressed and packed flags, so a substitute differs in none
    // of them. An sRGB format is therefore not replaced by its linear twin here. The
    // lowest-numbered match wins.
    for (uint32_t candidate = 1; candidate < uint32_t(kGraphicsFormatCount); ++candidate)
    {
        const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(candidate);
        if (desc.colorComponents == wanted.colorComponents && desc.alphaComponents == wanted.alphaComponents &&
            desc.blockSize == wanted.blockSize && (desc.flags & kKindFlags) == (wanted.flags & kKindFlags) &&
            IsFormatSupported(candidate, kFormatUsageRender))
            return candidate;
    }
    return 0;
}

bool GraphicsCaps::IsFormatSupported(uint32_t format, int usageNumber, int fallbackMode) const
{
    if (format == 0 || format >= uint32_t(kGraphicsFormatCount))
        return false;
    // usageNumber is a bit index, so 4 tests 0x10. The unsigned remainder keeps the shift below 32
    // even for negative numbers, where the shift would otherwise be undefined.
    if ((formatCaps[format] & (1u << (uint32_t(usageNumber) % 32u))) != 0)
        return true;
    // Any fallbackMode other than 1 leaves the chain out.
    return fallbackMode == 1 && FindSupportedFallback(format, usageNumber) != 0;
}

uint32_t GraphicsCaps::FindSupportedFallback(uint32_t format, int usageNumber, GraphicsFormatFallbackLookup fallbackOf) const
{
    if (fallbackOf == nullptr)
        fallbackOf = &TableFallback;
    const uint32_t bit = 1u << (uint32_t(usageNumber) % 32u);
    // Bounded by the table: a chain that loops anywhere (not only back to its start) meets a
    // format it passed and ends there.
    std::bitset<kGraphicsFormatCount> passed;
    // For a chain 10, 11, 12 and back to 11 without the bit, three formats are tested and the
    // second visit to 11 ends the loop with 0. The range test comes before passed.test, which
    // throws on an index outside the set.
    while (format != 0 && format < uint32_t(kGraphicsFormatCount) && !passed.test(format))
    {
        if ((formatCaps[format] & bit) != 0)
            return format;
        passed.set(format);
        format = fallbackOf(format);
    }
    return 0;
}

bool GraphicsCaps::IsFormatUsable(uint32_t format, int usageNumber) const
{
    // Also rejects format 0 and numbers outside the table, so the lookups below are in range.
    if (!IsFormatSupported(format, usageNumber, 0))
        return false;
    const uint32_t usage = uint32_t(usageNumber) % 32u;
    const uint32_t word = formatCaps[format];
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    // The extra bit matters because the set-ups give every format 0x222. Such a word has the
    // linear bit, yet usage 1 is refused until the sample bit is set too.
    if (usage <= 2)
        return (word & kFormatUsageSample) != 0 && desc.textureFormat != 0;
    // In the same way a bare 0x222 has bits 5 and 9, but usages 5 and 9 are refused without the
    // render bit.
    if (usage == 4 || usage == 5 || (usage >= 8 && usage <= 13))
        return (word & kFormatUsageRender) != 0 && (desc.renderTextureFormat != kNoRenderTextureFormat || renderTargetsByGraphicsFormat);
    // The remaining usages, such as 6 and 7 for pixel access, need nothing beyond their own bit.
    return true;
}

uint32_t GraphicsCaps::FindCompatibleFormat(uint32_t format, int usageNumber) const
{
    if (IsFormatUsable(format, usageNumber))
        return format;
    if (format == 0 || format >= uint32_t(kGraphicsFormatCount))
        return 0;
    // Compressed formats have no same-layout substitute: only their fallback chain.
    const GraphicsFormatDesc& wanted = GetGraphicsFormatDesc(format);
    if ((wanted.flags & kFormatFlagCompressed) != 0)
    {
        // The chain stops at the first format with the bit. If that one fails the stricter usable
        // test, the answer is 0 and later links are not tried.
        const uint32_t fallback = FindSupportedFallback(format, usageNumber);
        return IsFormatUsable(fallback, usageNumber) ? fallback : 0;
    }
    const bool srgb = (wanted.flags & kFormatFlagSRGB) != 0;
    // Starting at 0 does no harm, since IsFormatUsable refuses format 0.
    for (uint32_t candidate = 0; candidate < uint32_t(kGraphicsFormatCount); ++candidate)
    {
        const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(candidate);
        // The sRGB test is one-sided: an sRGB format needs an sRGB candidate, while a linear one
        // accepts either. The packed flag is not compared, unlike in GetCompatibleRenderFormat.
        if (desc.colorComponents == wanted.colorComponents && desc.alphaComponents == wanted.alphaComponents &&
            desc.blockSize == wanted.blockSize && (desc.flags & kClassFlags) == (wanted.flags & kClassFlags) &&
            ((desc.flags & kFormatFlagSRGB) != 0 || !srgb) && IsFormatUsable(candidate, usageNumber))
            return candidate;
    }
    return 0;
}

uint32_t GraphicsCaps::GetFormatCaps(uint32_t format) const
{
    return format < uint32_t(kGraphicsFormatCount) ? formatCaps[format] : 0;
}

bool GraphicsCaps::IsInFormatSetA(uint32_t format)
{
    return Contains(kFormatSetA, format);
}

bool GraphicsCaps::IsInFormatSetAOrFlagged(uint32_t format)
{
    return IsInFormatSetA(format) || IsCompressedFormat(format);
}

// Depends on hasB5G6R5ReadPixels, so that flag has to be set before InitMetalFormats calls this.
bool GraphicsCaps::IsInFormatSetB(uint32_t format) const
{
    if (format == kFormatB5G6R5_UNorm && hasB5G6R5ReadPixels)
        return true;
    return Contains(kFormatSetB, format);
}

// Reads memoryClassBits, activeTier and the two feature flags, so those must be final before the
// call. Both results are cleared first, which makes a repeated call start afresh.
void GraphicsCaps::AdjustForMemory(GfxDeviceRenderer renderer)
{
    const int memoryMB = IPhoneGetPhysicalMemoryMB();
    useFullMemoryDefaults = false;
    useHighTierMemoryDefaults = false;
    if ((memoryClassBits & 0x80u) != 0 && hasFullMemoryFeature)
    {
        // A reported size of 0 or less does not count as low memory. 449 is low, 450 is not.
        const bool lowMemory = memoryMB > 0 && memoryMB < kLowMemoryMB;
        useFullMemoryDefaults = !lowMemory;
        useHighTierMemoryDefaults = !lowMemory && activeTier > 3;
    }
    // Metal can only withdraw the high-tier flag: at tier 4 without the feature, the full-memory
    // flag stays set and the high-tier one is cleared.
    if (renderer == GfxDeviceRenderer::kMetal)
        useHighTierMemoryDefaults = useHighTierMemoryDefaults && hasHighTierMemoryFeature;
    // Invoked last, so listeners see the final flags, and on each call, even when nothing changed.
    GlobalCallbacks::Get().GraphicsCapsChanged().Invoke();
}

// Replaces every format word, so bits set earlier are lost and later additions must come after it.
// sparseTextureSupport has to be known by then. With baseBits 0 and no sparse support, a sampled
// format in set A ends as 0x2E3; if it is also renderable and in set B, as 0x3F3.
void GraphicsCaps::InitMetalFormats(uint32_t baseBits, const bool* sampledTextureFormats, const bool* renderTextureFormats)
{
    std::fill(std::begin(formatCaps), std::end(formatCaps), baseBits | (sparseTextureSupport != 0 ? 0x226u : 0x222u));
    auto mark = [this](uint32_t format) {
        // A texture format without a graphics format maps to 0, and word 0 must not gain usage
        // bits.
        if (format == 0 || format >= uint32_t(kGraphicsFormatCount))
            return;
        formatCaps[format] |= kFormatUsageSample;
        // Compressed formats get the reading bit only; the writing bit below stays with set A.
        if (IsInFormatSetAOrFlagged(format))
            formatCaps[format] |= kFormatUsageGetPixels;
        if (IsInFormatSetA(format))
            formatCaps[format] |= kFormatUsageSetPixels;
    };
    // The pair table: each texture format's linear graphics format and its sRGB form.
    for (int textureFormat = 0; textureFormat < kTextureFormatTableCount; ++textureFormat)
    {
        if (!sampledTextureFormats[textureFormat])
            continue;
        const uint32_t first = uint32_t(GetGraphicsFormat(textureFormat, false));
        const uint32_t second = first != 0 ? uint32_t(GetSRGBFormat(first)) : 0;
        mark(first);
        // Marking only sets bits, so the test merely saves a repeat when both forms are the same
        // format.
        if (second != first)
            mark(second);
    }
    for (int renderFormat = 0; renderFormat < kBuiltinRenderTextureFormatCount; ++renderFormat)
    {
        if (!renderTextureFormats[renderFormat])
            continue;
        // Both values go to the sRGB parameter: false fetches the linear form, true the sRGB one.
        // Each form gets the render bit, and set B is consulted separately for each.
        for (bool linear : {false, true})
        {
            const uint32_t format = GetBuiltinRenderTextureGraphicsFormat(renderFormat, linear);
            if (format == 0)
                continue;
            formatCaps[format] |= kFormatUsageRender;
            if (IsInFormatSetB(format))
                formatCaps[format] |= kFormatUsageReadPixels;
        }
    }
}

// Needs the format words from InitMetalFormats, since the HDR choice tests their render bits. It
// prefers 16-bit floats to 32-bit ones and ends at RGBA8 without a test; the other defaults are
// assigned without consulting the words.
void GraphicsCaps::InitMetalDefaults(ColorSpace activeColorSpace)
{
    if ((formatCaps[kFormatRGBA16_SFloat] & kFormatUsageRender) != 0)
        defaultHDRFormat = kFormatRGBA16_SFloat;
    else if ((formatCaps[kFormatRGBA32_SFloat] & kFormatUsageRender) != 0)
        defaultHDRFormat = kFormatRGBA32_SFloat;
    else
        defaultHDRFormat = kFormatRGBA8_UNorm;
    defaultLDRFormat[0] = kFormatRGBA8_UNorm;
    defaultLDRFormat[1] = kFormatRGBA8_SRGB;
    defaultDepthFormat = kFormatD24_UNorm_S8_UInt;
    defaultShadowFormat = kFormatD16_UNorm;
    defaultVideoFormat = kFormatYUV;
    // Index 1 is the sRGB entry, used in linear colour space; the two entries above must be filled
    // first.
    defaultFormat = defaultLDRFormat[activeColorSpace == ColorSpace::Linear ? 1 : 0];
}

// Empties only the texts; the numeric API version that CheckGraphicsRequirements compares stays as
// it was.
void GraphicsCaps::ClearDescriptionStrings()
{
    rendererString.clear();
    vendorString.clear();
    versionString.clear();
    fixedVersionString.clear();
    driverVersionString.clear();
}

core::string CheckGraphicsRequirements(const GraphicsCaps& caps, GfxDeviceRenderer renderer, ColorSpace activeColorSpace)
{
    const char* name = caps.rendererString.c_str();
    // Comes before the version tests, so its message wins when both would fail. The null renderer
    // is exempt, as are projects in other colour spaces.
    if (!caps.hasLinearRendering && renderer != GfxDeviceRenderer::kNull && activeColorSpace == ColorSpace::Linear)
        return Format("Your GPU (%s) or driver doesn't support linear rendering", name);
    const int major = caps.apiVersionMajor;
    const int minor = caps.apiVersionMinor;
    // Packs the version for simple comparison, so 3.1 becomes 31. This orders correctly as long as
    // the minor number has one digit.
    const int version = major * 10 + minor;
    if (renderer == GfxDeviceRenderer::kOpenGLES20 || renderer == GfxDeviceRenderer::kOpenGLES3x)
    {
        switch (caps.requiredGLESLevel)
        {
            case 1:
                if (version < 20)
                    return Format("OpenGL ES 2.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", name, major, minor);
                break;
            case 2:
                // A version of 0.0 gets its own text, because the message below would quote it as
                // the supported version.
                if (version == 0)
                    return Format("Your GPU (%s) or driver doesn't support OpenGL ES 3", name);
                if (version < 30)
                    return Format("OpenGL ES 3.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", name, major, minor);
                break;
            // Both levels ask for the same version; the extension pack is not tested here.
            case 3:
            case 4:
                if (version < 31)
                    return Format("OpenGL ES 3.1 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", name, major, minor);
                break;
            case 5:
                if (version < 32)
                    return Format("OpenGL ES 3.2 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", name, major, minor);
                break;
            // Level 0 or an unknown one sets no minimum, and the check passes.
            default: break;
        }
        return core::string();
    }
    if (renderer == GfxDeviceRenderer::kOpenGLCore && version < 32)
        return Format("OpenGL 3.2 is required. Your GPU (%s) or OpenGL drivers only supports OpenGL %i.%i", name, major, minor);
    // Renderers other than OpenGL ES and desktop OpenGL have no version minimum here, so they pass
    // once the linear test is met.
    return core::string();
}
