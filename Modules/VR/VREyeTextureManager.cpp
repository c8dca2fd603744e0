/*
 * Creates, tracks and releases the textures that the two eyes are rendered into. Configure and
 * SetRequest store what the engine wants and what the device offers; Create then decides whether
 * rendering goes straight into the device's textures or into an engine set that is later resolved
 * into them. AdvanceFrame must follow Create, as it chooses the current buffer through m_RenderSet
 * and m_DeviceSet, which stay null until then. Those two point into m_DeviceSets or at
 * m_EngineSet, so they are dropped whenever the list is resized or released. FindSurface maps a
 * surface back to its eye and buffer, even while its texture is still being created.
 */
#include "Modules/VR/VREyeTextureManager.h"

#include "Modules/VR/VRDeviceRecords.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderTargetActivation.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Modules/VR/VREyeTextureManager"

namespace
{
    constexpr uint32_t kFlagNeverRenderDirectly = 0x1;
    constexpr uint32_t kFlagNeverSRGB = 0x4;
    // With this flag the device's textures keep the requested eye size whatever the render scale
    // is, so a scale other than 1 forces rendering through the engine's textures.
    constexpr uint32_t kFlagUnscaledDeviceTextures = 0x8;
    constexpr int kHideFlags = 61;

    // Rounds to the nearest pixel with halves going up: a scale of 1.5 on 101 pixels gives 151.5
    // and returns 152.
    int Scaled(float scale, uint32_t size)
    {
        return int(std::floor(scale * float(size) + 0.5f));
    }

    void Destroy(RenderTexture*& texture)
    {
        if (texture == nullptr)
            return;
        // The targets are unbound first so that the device does not keep a destroyed texture
        // bound. This drops the active target even when it is a different texture.
        SetActiveRenderTargets(0, nullptr, nullptr, nullptr, 0, 0, 0, 0);
        Object::DestroyObject(texture);
        texture = nullptr;
    }
}

const char* GetVRStereoModeName(uint32_t mode)
{
    switch (mode)
    {
        case 0: return "multi-pass";
        case 1: return "single-pass";
        case 2: return "single-pass instancing";
        case 3: return "multiview";
        default: return "unknown";
    }
}

const char* GetVREyeLayoutName(uint32_t layout)
{
    switch (layout)
    {
        case kVREyeLayoutFrameBuffer: return "frame buffer";
        case kVREyeLayoutSeparate: return "separate";
        case kVREyeLayoutDoubleWide: return "double wide";
        case kVREyeLayoutArray: return "texture array";
        default: return "unknown";
    }
}

VREyeTextureManager::VREyeTextureManager() : m_DeviceSets(kMemVR) {}

// The textures are destroyed by Release, which is not called from here, so the owner calls it
// beforehand.
VREyeTextureManager::~VREyeTextureManager() = default;

// Only stores the wishes: textures that exist keep their form until the next Create. A sample
// count below 1 is stored as 1.
void VREyeTextureManager::Configure(uint32_t layout, bool linearColor, int samples)
{
    m_RequestedLayout = layout;
    m_LinearColor = linearColor;
    m_SampleCount = samples > 1 ? samples : 1;
}

void VREyeTextureManager::SetRequest(const VRDeviceContext& context)
{
    static_assert(offsetof(VRDeviceContext, deviceFlags) - offsetof(VRDeviceContext, supportedLayouts) == 24, "six words, then the flags");
    // One copy moves six 32-bit words, 24 bytes, so the first six fields of the request must keep
    // the order they have in the context from supportedLayouts on. The assertion above guards the
    // context's side of that.
    memcpy(&m_Request, &context.supportedLayouts, 24);
    m_Request.deviceFlags = context.deviceFlags;
}

// Returns 0 when the device supports nothing. Without overlap between request and support,
// separate textures are preferred; failing that, the whole supported mask is returned. It may hold
// several bits, and CreateSet then takes the first it knows in the order separate, double wide,
// array.
uint32_t VREyeTextureManager::GetEffectiveLayout() const
{
    const uint32_t supported = m_Request.supportedLayouts;
    if (supported == 0)
        return 0;
    if ((m_RequestedLayout & supported) != 0)
        return m_RequestedLayout & supported;
    if ((supported & kVREyeLayoutSeparate) != 0)
        return kVREyeLayoutSeparate;
    return supported;
}

int VREyeTextureManager::ScaledWidth() const
{
    return Scaled(m_RenderScale, m_Request.eyeWidth);
}

int VREyeTextureManager::ScaledHeight() const
{
    return Scaled(m_RenderScale, m_Request.eyeHeight);
}

// The device's colour request: kind 1 asks for the HDR format, any other the 8-bit one.
int VREyeTextureManager::ColorFormat(bool sRGB) const
{
    // The half-float format has no sRGB variant, so the sRGB argument plays no part here.
    if (m_Request.colorFormatKind == 1)
        return int(kFormatRGBA16_SFloat);
    return int(sRGB ? kFormatRGBA8_SRGB : kFormatRGBA8_UNorm);
}

int VREyeTextureManager::GetDepthFormat() const
{
    switch (m_Request.depthFormatKind)
    {
        case 0:
        case 1: return kRTDepth24Stencil;
        case 2: return kRTDepth16;
        case 3: return kRTDepthNone;
        // An unknown kind is not fatal, but it is logged on each call, and each texture created
        // makes one.
        default:
            TRELM_ERROR("The assigned VR depth buffer format is invalid.  Defaulting to a 24 bit depth buffer.");
            return kRTDepth24Stencil;
    }
}

bool VREyeTextureManager::FitsMaxTextureSize(float scale) const
{
    const int maxSize = GetGraphicsCaps().maxTextureSize;
    return maxSize >= int(float(m_Request.eyeWidth) * scale) && maxSize >= int(float(m_Request.eyeHeight) * scale);
}

// CreateSet overwrites texture slots without destroying what they held, so existing textures must
// go through Release before this is called again. A false result can leave part of the textures
// made; they stay in their sets for Release to destroy.
bool VREyeTextureManager::Create(bool withDepth, bool shareDepth, float renderScale)
{
    m_RenderScale = renderScale < 0.01f ? 0.01f : renderScale > 10.0f ? 10.0f : renderScale;
    // Surfaces remembered from an earlier run belong to textures that may be gone, and handing
    // them to new ones would reuse dead memory.
    for (int eye = 0; eye < 2; ++eye)
        m_SharedColorSurface[eye] = m_SharedDepthSurface[eye] = nullptr;
    const uint32_t effective = GetEffectiveLayout();
    const uint32_t flags = m_Request.deviceFlags;
    // Direct rendering needs the device to take exactly the requested layout, to allow it, and to
    // have textures of the rendered size. At scale 1.5 with the unscaled flag set, the engine's
    // textures are 1.5 times the eye size while the device's stay at 1, so a resolve is needed.
    const bool direct = effective == m_RequestedLayout && (flags & kFlagNeverRenderDirectly) == 0 &&
                        (std::fabs(m_RenderScale - 1.0f) <= 1e-6f || (flags & kFlagUnscaledDeviceTextures) == 0);
    // Set before any texture is created, because CreateTexture reads it to choose the depth
    // format.
    m_UseEngineTextures = !direct;
    // On the indirect path the device's textures are only copied into and get one sample; the
    // multisampling goes to the engine's set. That set is not attempted when the device's sets
    // fail.
    const bool created = direct ? CreateDeviceSets(effective, m_SampleCount, withDepth, shareDepth)
                                : CreateDeviceSets(effective, 1, withDepth, shareDepth) &&
                                      CreateSet(m_EngineSet, false, 0, m_RequestedLayout, m_SampleCount, m_LinearColor, withDepth, shareDepth);
    // New surfaces hold whatever the memory held.
    if (IsGfxDeviceValid())
        ClearTextures(7);
    return created;
}

bool VREyeTextureManager::CreateDeviceSets(uint32_t layout, int samples, bool withDepth, bool shareDepth)
{
    // Both point into the list, whose elements may move in the resize below.
    m_RenderSet = m_DeviceSet = nullptr;
    m_DeviceSets.resize_initialized(m_Request.deviceBufferCount);
    // A device can refuse sRGB for its own textures; the engine's set follows m_LinearColor
    // regardless.
    const bool sRGB = m_LinearColor && (m_Request.deviceFlags & kFlagNeverSRGB) == 0;
    for (uint32_t i = 0; i < m_Request.deviceBufferCount; ++i)
        if (!CreateSet(m_DeviceSets[i], true, int(i), layout, samples, sRGB, withDepth, shareDepth))
            return false;
    return true;
}

bool VREyeTextureManager::CreateSet(TextureSet& set, bool device, int index, uint32_t layout, int samples, bool sRGB, bool withDepth, bool shareDepth)
{
    const bool unscaled = device && (m_Request.deviceFlags & kFlagUnscaledDeviceTextures) != 0;
    const int width = unscaled ? int(m_Request.eyeWidth) : ScaledWidth();
    const int height = unscaled ? int(m_Request.eyeHeight) : ScaledHeight();
    const char* kind = device ? "Device" : "Trelm";
    // FindSurface uses this index for a surface whose texture is not in a set yet. The engine's
    // set stores -1, so nothing is attributed to a device buffer.
    m_CreatingSet = device ? index : -1;
    char name[64];
    bool ok = true;
    if ((layout & kVREyeLayoutSeparate) != 0)
    {
        set.layout = kVREyeLayoutSeparate;
        snprintf(name, sizeof(name), "RT%sEyeTexture%s%d", kind, "Left", index);
        set.textures[0] = CreateTexture(device, 0, width, height, samples, sRGB, 1, false, withDepth, shareDepth, name, ok);
        if (!ok)
            return false;
        snprintf(name, sizeof(name), "RT%sEyeTexture%s%d", kind, "Right", index);
        set.textures[1] = CreateTexture(device, 1, width, height, samples, sRGB, 1, false, withDepth, shareDepth, name, ok);
        return ok;
    }
    if ((layout & kVREyeLayoutDoubleWide) != 0)
    {
        set.layout = kVREyeLayoutDoubleWide;
        snprintf(name, sizeof(name), "RT%sEyeTextureDoubleWide%d", kind, index);
        // Both eyes share one texture of twice the width: 64 per eye gives 128. It uses eye 0's
        // shared surfaces.
        set.textures[0] = CreateTexture(device, 0, 2 * width, height, samples, sRGB, 2, false, withDepth, shareDepth, name, ok);
        return ok;
    }
    if ((layout & kVREyeLayoutArray) != 0)
    {
        set.layout = kVREyeLayoutArray;
        snprintf(name, sizeof(name), "RT%sEyeTextureArray%d", kind, index);
        set.textures[0] = CreateTexture(device, 0, width, height, samples, sRGB, 2, true, withDepth, shareDepth, name, ok);
        return ok;
    }
    // Reached when no texture layout is in the mask, also for a mask of 0. Nothing is created and
    // that counts as success.
    set.layout = kVREyeLayoutFrameBuffer;
    return true;
}

RenderTexture* VREyeTextureManager::CreateTexture(bool device, int eye, int width, int height, int samples, bool sRGB, int vrUsage, bool array, bool withDepth,
                                                  bool shareDepth, const char* name, bool& ok)
{
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>(kInstantiateOrCreateFromCodeAwakeFromLoad);
    RenderTextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.colorFormat = ColorFormat(sRGB);
    // When the engine's textures take the rendering, the device's are mere copy targets and need
    // no depth, unless the caller wants depth resolved as well.
    desc.depthFormat = device && m_UseEngineTextures && !withDepth ? kRTDepthNone : GetDepthFormat();
    desc.antiAliasing = samples;
    desc.vrUsage = vrUsage;
    // No mipmaps, no vertical flip; an eye texture.
    desc.flags = kRTFlagEyeTexture | (sRGB ? uint32_t(kRTFlagSRGB) : 0u);
    if (array)
    {
        desc.dimension = kRTDimension2DArray;
        desc.volumeDepth = 2;
    }
    texture->SetRenderTextureDesc(desc);
    texture->SetSRGBReadWrite(sRGB);
    texture->SetHideFlags(kHideFlags);
    texture->SetAllocateWithVRDevice(device, device && withDepth);
    texture->SetName(name);
    ok = FitsMaxTextureSize(m_RenderScale);
    // The texture is returned even on failure, so that it lands in the set and Release can destroy
    // it.
    if (!ok)
        return texture;
    if (!device)
    {
        ok = texture->Create();
        return texture;
    }
    // During Create the device may ask FindSurface about a surface that no set holds yet. These
    // two fields answer for that time and are reset straight after, on failure too.
    m_CreatingEye = eye;
    m_CreatingTexture = texture;
    ok = texture->Create(m_SharedColorSurface[eye], m_SharedDepthSurface[eye], false);
    m_CreatingEye = -1;
    m_CreatingTexture = nullptr;
    if (!ok)
        return texture;
    // The first buffer's surfaces serve the later buffers of this eye.
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool resolves = array ? caps.hasMultisample2DArray : caps.maxMultisampleCount > 1;
    // Colour is shared only when multisampling is wanted but the device cannot do it for this kind
    // of texture: 4 samples with a maximum count of 1 share the first buffer's surface, while 1
    // sample leaves each buffer its own.
    if (m_SharedColorSurface[eye] == nullptr && !resolves && samples >= 2)
        m_SharedColorSurface[eye] = texture->GetColorSurface();
    if (m_SharedDepthSurface[eye] == nullptr && shareDepth)
        m_SharedDepthSurface[eye] = texture->GetDepthSurface();
    return texture;
}

bool VREyeTextureManager::ReleaseSet(TextureSet& set)
{
    bool released = false;
    for (int slot = 0; slot < 2; ++slot)
    {
        released |= set.textures[slot] != nullptr;
        Destroy(set.textures[slot]);
        // FindSurfaceEye compares these addresses, and a new surface could be given the address of
        // an old one.
        set.colorSurfaces[slot] = set.depthSurfaces[slot] = nullptr;
    }
    set.layout = 0;
    return released;
}

bool VREyeTextureManager::Release()
{
    bool released = false;
    // The engine's set is considered only while this flag is set, so Release has to run before
    // Create decides it anew.
    if (m_UseEngineTextures)
        released |= ReleaseSet(m_EngineSet);
    for (TextureSet& set : m_DeviceSets)
        released |= ReleaseSet(set);
    m_RenderSet = m_DeviceSet = nullptr;
    return released;
}

bool VREyeTextureManager::HasTextures() const
{
    for (const TextureSet& set : m_DeviceSets)
        if (set.textures[0] != nullptr || set.textures[1] != nullptr)
            return true;
    return m_EngineSet.textures[0] != nullptr || m_EngineSet.textures[1] != nullptr;
}

// The frame index wraps over the buffers: frame 7 with 3 buffers uses set 1. On the direct path
// m_DeviceSet keeps the null that CreateDeviceSets gave it, which makes ResolveToDevice return at
// once.
void VREyeTextureManager::AdvanceFrame(uint32_t frameIndex)
{
    const uint32_t count = uint32_t(m_DeviceSets.size());
    if (count == 0)
        return;
    TextureSet& current = m_DeviceSets[frameIndex % count];
    if (m_UseEngineTextures)
    {
        m_RenderSet = &m_EngineSet;
        m_DeviceSet = &current;
    }
    else
        m_RenderSet = &current;
}

RenderTexture* VREyeTextureManager::GetDeviceTexture(int eye) const
{
    if (m_DeviceSet == nullptr)
        return nullptr;
    // Layouts with both eyes in one texture answer with slot 0 for either eye. Otherwise the mask
    // keeps the index within the two slots, so 3 reads slot 1.
    return m_DeviceSet->textures[(GetEffectiveLayout() & 6) != 0 ? 0 : (eye & 1)];
}

// Describes the requested layout at the current render scale, even when the device's own textures
// were created in another one.
RenderTextureDesc VREyeTextureManager::GetDescription() const
{
    RenderTextureDesc desc;
    desc.width = ScaledWidth();
    desc.height = ScaledHeight();
    desc.colorFormat = ColorFormat(m_LinearColor);
    desc.depthFormat = GetDepthFormat();
    if ((m_RequestedLayout & kVREyeLayoutArray) != 0)
    {
        desc.vrUsage = 2;
        desc.volumeDepth = 2;
        desc.dimension = kRTDimension2DArray;
    }
    else if ((m_RequestedLayout & kVREyeLayoutDoubleWide) != 0)
    {
        desc.vrUsage = 2;
        desc.width *= 2;
    }
    else if ((m_RequestedLayout & kVREyeLayoutSeparate) != 0)
        desc.vrUsage = 1;
    desc.flags = m_LinearColor ? 12 : 8;
    return desc;
}

RenderTextureDesc VREyeTextureManager::GetCaptureDescription(int width, int height) const
{
    RenderTextureDesc desc;
    // The default is both eyes side by side, whatever the layout; a width or height of 0 or less
    // selects it for that side alone.
    desc.width = width > 0 ? width : 2 * ScaledWidth();
    desc.height = height > 0 ? height : ScaledHeight();
    desc.colorFormat = ColorFormat(m_LinearColor);
    desc.depthFormat = GetDepthFormat();
    // These are exact comparisons, so a request with several layout bits matches none and leaves
    // the usage at its default.
    if (m_RequestedLayout == kVREyeLayoutSeparate || m_RequestedLayout == kVREyeLayoutDoubleWide)
        desc.vrUsage = int32_t(m_RequestedLayout);
    else if (m_RequestedLayout == kVREyeLayoutArray)
    {
        desc.vrUsage = 2;
        desc.volumeDepth = 2;
        desc.dimension = kRTDimension2DArray;
    }
    desc.flags = m_LinearColor ? 134 : 130;
    return desc;
}

// Not const, because a match is also recorded in the set for FindSurfaceEye. Depth shared between
// buffers matches in the lowest set that has it.
VREyeTextureManager::SurfaceMatch VREyeTextureManager::FindSurface(const RenderSurfaceBase* surface)
{
    SurfaceMatch match;
    if (surface == nullptr)
        return match;
    for (size_t i = 0; i < m_DeviceSets.size(); ++i)
        for (int eye = 0; eye < 2; ++eye)
        {
            TextureSet& set = m_DeviceSets[i];
            const RenderTexture* texture = set.textures[eye];
            if (texture == nullptr)
                continue;
            const bool color = texture->GetColorSurface() == surface;
            if (!color && texture->GetDepthSurface() != surface)
                continue;
            (color ? set.colorSurfaces : set.depthSurfaces)[eye] = surface;
            match.found = true;
            match.eye = eye;
            match.setIndex = int(i);
            match.neverRenderDirectly = (m_Request.deviceFlags & kFlagNeverRenderDirectly) != 0;
            match.texture = texture;
            return match;
        }
    // No finished texture owns the surface, so while one is being created the surface is taken to
    // be its own.
    if (m_CreatingEye >= 0 && m_CreatingSet >= 0 && size_t(m_CreatingSet) < m_DeviceSets.size())
    {
        match.found = true;
        match.eye = m_CreatingEye;
        match.setIndex = m_CreatingSet;
        match.neverRenderDirectly = (m_Request.deviceFlags & kFlagNeverRenderDirectly) != 0;
        match.texture = m_CreatingTexture;
    }
    return match;
}

// Reads only the addresses that FindSurface recorded and no texture, so a surface it never matched
// is not found. The texture and the direct-rendering flag of the result stay at their defaults.
VREyeTextureManager::SurfaceMatch VREyeTextureManager::FindSurfaceEye(const RenderSurfaceBase* surface) const
{
    SurfaceMatch match;
    if (surface == nullptr)
        return match;
    for (size_t i = 0; i < m_DeviceSets.size(); ++i)
        for (int eye = 0; eye < 2; ++eye)
            if (m_DeviceSets[i].colorSurfaces[eye] == surface || m_DeviceSets[i].depthSurfaces[eye] == surface)
            {
                match.found = true;
                match.eye = eye;
                match.setIndex = int(i);
                return match;
            }
    return match;
}
