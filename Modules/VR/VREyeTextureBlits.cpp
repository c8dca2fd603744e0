// The eye textures' copies: the per-frame resolve of the engine's textures into the device's,
// targets rendered elsewhere copied in, the clears, and the note to the rendering plug-ins that
// a set is about to be resolved or shown.
#include "Modules/VR/VREyeTextureManager.h"

#include "Modules/VR/VRDevice.h"
#include "Runtime/Rendering/Cameras/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture/RenderTargetActivation.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/PluginInterface/RenderingExtPlugins.h"

#include <cstring>
#include <vector>

namespace
{
    // The rendering plug-ins' query that asks for the note, and the note they then get.
    constexpr int kEyeTextureNoteQuery = 32;

    // The plug-ins read this as raw bytes, so the padding is spelled out: reserved0 needs an
    // 8-byte boundary and starts at offset 8, layout sits at 20, mirrorModeTwo at 24, and the tail
    // padding fills the struct to 32.
    struct EyeTextureNote
    {
        int32_t textureID;
        uint8_t padding0[4];
        uint64_t reserved0;
        int32_t reserved1;
        int32_t layout;
        int32_t mirrorModeTwo;
        uint8_t padding1[4];
    };
    static_assert(sizeof(EyeTextureNote) == 32, "the plug-ins read 32 bytes");

    // Where an eye lies in a set: its texture, the normalized region, the array slice.
    struct EyeRegion
    {
        RenderTexture* texture = nullptr;
        Rectf rect;
        int slice = 0;
        bool array = false;
    };

    // A set whose layout is the frame buffer, or 0 after a release, yields a null texture, and
    // ResolveToDevice skips such an eye. In the double-wide layout eye 1 gets x 0.5 and width 0.5,
    // the right half of the one texture; in the array layout both eyes cover the full rectangle
    // and differ by slice.
    EyeRegion RegionOf(const VREyeTextureManager::TextureSet& set, int eye)
    {
        EyeRegion region;
        switch (set.layout)
        {
            case kVREyeLayoutSeparate:
                region.texture = set.textures[eye];
                region.rect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
                break;
            case kVREyeLayoutDoubleWide:
                region.texture = set.textures[0];
                region.rect = Rectf(eye == 0 ? 0.0f : 0.5f, 0.0f, 0.5f, 1.0f);
                break;
            case kVREyeLayoutArray:
                region.texture = set.textures[0];
                region.rect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
                region.slice = eye;
                region.array = true;
                break;
            default: break;
        }
        return region;
    }

    Vector2f Min(const Rectf& r) { return Vector2f(r.x, r.y); }
    Vector2f Max(const Rectf& r) { return Vector2f(r.GetXMax(), r.GetYMax()); }

    // The active target by ID: a clear or copy may be followed by its destruction elsewhere.
    struct ActiveTargetKeeper
    {
        ActiveTargetKeeper()
        {
            RenderTexture* active = RenderTexture::GetActive();
            id = active != nullptr ? active->GetInstanceID() : 0;
        }
        // An id of 0 records that no render texture was active, and null is then set again.
        ~ActiveTargetKeeper() { RenderTexture::SetActive(id != 0 ? PPtr<RenderTexture>(id).Get() : nullptr); }
        int32_t id;
    };

    // The source stays the active target afterwards, so a caller that cares about the previous one
    // must restore it. A null on either side copies nothing, which lets callers pass slots that
    // their layout leaves empty.
    void CopyInto(RenderTexture* source, RenderTexture* destination)
    {
        if (source == nullptr || destination == nullptr)
            return;
        RenderTexture::SetActive(source, 0, -1, -1);
        // The device copies the texels as they are stored: no sRGB conversion either way.
        GetGfxDevice().CopyTexture(source->GetTextureID(), destination->GetTextureID());
    }

    void Clear(RenderTexture* texture, uint32_t flags)
    {
        if (texture == nullptr)
            return;
        const bool array = texture->GetDimension() == kRTDimension2DArray;
        // An array is bound with slice -1 instead of slice 0, because its slices hold both eyes
        // and a clear of slice 0 would leave the right eye as it was.
        RenderTexture::SetActive(texture, 0, -1, array ? -1 : 0);
        ClearActiveRenderTarget(flags, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0, nullptr);
    }
}

// False means that a plug-in destroyed this manager during the call, and the caller must then
// return without touching a member. True covers the rest, including the case where no plug-in
// asked for the note.
bool VREyeTextureManager::NotifyPlugins(const TextureSet& set, bool mirrorModeTwo)
{
    if (!QueryRenderingExt(kEyeTextureNoteQuery, kRenderingExtQueryAny))
        return true;
    EyeTextureNote note;
    memset(&note, 0, sizeof(note));
    // Layouts that keep both eyes in one texture report slot 0. The others report slot 1, the
    // right eye's texture, and a missing texture is reported as ID 0.
    const RenderTexture* texture = (set.layout & (kVREyeLayoutDoubleWide | kVREyeLayoutArray)) != 0 ? set.textures[0] : set.textures[1];
    note.textureID = texture != nullptr ? int32_t(texture->GetTextureID()) : 0;
    note.layout = int32_t(set.layout);
    note.mirrorModeTwo = mirrorModeTwo ? 1 : 0;
    // A plug-in's call may change the list or destroy this manager.
    const std::vector<RenderingExtPluginEntry> plugins = GetRenderingExtPlugins();
    // m_Distortion is a member and dies with the manager, so its serial also tells whether the
    // manager is still there. The serial and the plug-in list are locals and stay readable after
    // that.
    const uint64_t serial = m_Distortion.GetSerial();
    for (const RenderingExtPluginEntry& plugin : plugins)
    {
        if (plugin.event != nullptr)
            GetGfxDevice().InsertCustomMarker(plugin.event, &note);
        if (!VRDistortion::IsLive(serial))
            return false;
    }
    return true;
}

void VREyeTextureManager::ResolveToDevice(bool withDepth)
{
    if (m_DeviceSet == nullptr || m_DeviceSet->layout == 0 || !m_UseEngineTextures)
        return;
    // The order of the two tests matters: when the manager is gone the first one ends the
    // expression before m_DeviceSet is read. The second is needed because a plug-in may have
    // released the textures, and Release sets m_DeviceSet to null.
    if (!NotifyPlugins(*m_DeviceSet, false) || m_DeviceSet == nullptr)
        return;
    ActiveTargetKeeper keeper;
    for (int eye = 0; eye < 2; ++eye)
    {
        // The two sets may differ in layout, so each eye is mapped separately. With a double-wide
        // engine texture and separate device textures, eye 1 is read from x 0.5 to 1 of the one
        // texture and fills the whole of the device's textures[1].
        const EyeRegion from = RegionOf(m_EngineSet, eye), to = RegionOf(*m_DeviceSet, eye);
        if (from.texture == nullptr || to.texture == nullptr)
            continue;
        ImageFilterFunctions::BlitWithRects(from.texture, Min(from.rect), Max(from.rect), to.texture, Min(to.rect), Max(to.rect),
                                            from.array ? kBlitMaterialTexArraySlice : kBlitMaterialCopy, from.slice, to.slice);
        if (withDepth)
            BlitDepth(*from.texture, from.rect, from.slice, to.texture, to.rect, to.slice);
    }
}

// Passing the same texture twice means that it holds both eyes, so it is copied once, into slot 0.
// A null right copies the left alone.
void VREyeTextureManager::CopyColorToEyeTextures(RenderTexture* left, RenderTexture* right)
{
    if (m_RenderSet == nullptr || left == nullptr)
        return;
    CopyInto(left, m_RenderSet->textures[0]);
    if (right != nullptr && right != left)
        CopyInto(right, m_RenderSet->Get(1));
}

// Unlike the colour copy, this does nothing when right is null. For an array source the right
// eye's depth comes from slice 1 of left, and right itself is not read.
void VREyeTextureManager::CopyDepthToEyeTextures(RenderTexture* left, RenderTexture* right)
{
    if (m_RenderSet == nullptr || left == nullptr || right == nullptr)
        return;
    const Rectf whole(0.0f, 0.0f, 1.0f, 1.0f);
    if (left->GetDimension() == kRTDimension2DArray)
    {
        BlitDepth(*left, whole, 0, m_RenderSet->textures[0], whole, 0);
        BlitDepth(*left, whole, 1, m_RenderSet->textures[0], whole, 1);
        return;
    }
    BlitDepth(*left, whole, 0, m_RenderSet->textures[0], whole, 0);
    if (right != left)
        BlitDepth(*right, whole, 0, m_RenderSet->Get(1), whole, 0);
}

// Every buffer's set is cleared, not just the current frame's, and Clear skips slots that hold no
// texture. The engine's set is included only while it is the one rendered into. The keeper puts
// the caller's target back, since each clear changes the active one.
void VREyeTextureManager::ClearTextures(uint32_t flags)
{
    ActiveTargetKeeper keeper;
    for (const TextureSet& set : m_DeviceSets)
        for (RenderTexture* texture : set.textures)
            Clear(texture, flags);
    if (m_UseEngineTextures)
        for (RenderTexture* texture : m_EngineSet.textures)
            Clear(texture, flags);
}
