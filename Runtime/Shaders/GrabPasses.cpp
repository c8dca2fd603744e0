/*
 * Hands out the frame's grab textures from the temporary pool, copies rendered pixels into them
 * and publishes them in a property sheet. One shared texture serves unnamed grabs and a list
 * serves named ones; ReleaseFrameTextures gives both back. A GrabPassSet works in two phases: Grab
 * takes and publishes the texture and records the rectangle, Apply copies the pixels when the pass
 * is drawn. ApplyWithoutSet does both at once for the camera the hook reports. The textures belong
 * to the pool, so they must not be used after the release.
 */
#include "Runtime/Shaders/GrabPasses.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Shaders/GrabPassHooks.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <utility>

namespace GrabPassesDetail
{
    // Descriptor flags of a grab texture: auto mips and vertical flip allowed; dynamically
    // scalable and sRGB as the target asks.
    constexpr uint32_t kGrabFlags = kRTFlagAutoGenerateMips | kRTFlagAllowVerticalFlip;
    constexpr uint32_t kRecordUnnamed = 1;
    constexpr uint32_t kRecordGrabbed = 2;
    constexpr int kBilinear = 1;

    // The frame's grab textures: the shared unnamed one and the named ones.
    RenderTexture* s_Shared = nullptr;
    dynamic_array<std::pair<int32_t, RenderTexture*>> s_Named(kMemRenderer);
    GrabPassHooks s_Hooks;

    FastPropertyName MakeName(const char* text)
    {
        FastPropertyName name;
        name.Init(text);
        return name;
    }

    // An explicit "_GrabTexture" and -1 give the same id, so the callers treat both as unnamed.
    int32_t Resolve(int32_t grabTexture)
    {
        return grabTexture == -1 ? GrabPasses::GetGrabTextureID() : grabTexture;
    }

    void Publish(ShaderPropertySheet& sheet, int32_t id, RenderTexture* texture)
    {
        // Its "_ST", "_TexelSize" and "_HDR" follow the name.
        ShaderTexturePropertyName name;
        name.name = id;
        sheet.SetTextureWithDimension(name, texture);
        const float scale[2] = { 1.0f, 1.0f };
        const float offset[2] = { 0.0f, 0.0f };
        sheet.SetTextureScaleOffset(name, scale, offset);
    }

    RenderTexture* TakeTemporary(const RenderTextureDesc& desc)
    {
        RenderTexture* texture = GetRenderBufferManager().GetTempBufferFromDesc(desc);
        if (texture != nullptr)
            texture->SetName("GrabPass Temp");
        return texture;
    }
}

using namespace GrabPassesDetail;

struct GrabPassSet::Record
{
    int32_t name;
    RenderTexture* texture;
    RectInt copy;
    uint32_t flags;
};

int32_t GrabPasses::GetGrabTextureID()
{
    static const int32_t s_ID = MakeName("_GrabTexture").index;
    return s_ID;
}

RenderTextureDesc GrabPasses::GetGrabTextureDesc(const GrabPassCamera& camera)
{
    RenderTextureDesc desc;
    desc.flags = kGrabFlags;
    const bool dynamicResolution = GetGraphicsCaps().hasDynamicResolution;
    bool scalable;
    if (RenderTexture* active = RenderTexture::GetActive())
    {
        // An active target decides the size alone: with a 512 by 512 target, a 1920 by 1080 camera
        // rectangle plays no part.
        const RenderTextureDesc& target = active->GetDesc();
        desc.width = target.width;
        desc.height = target.height;
        desc.volumeDepth = target.volumeDepth;
        desc.dimension = target.dimension;
        desc.colorFormat = target.colorFormat;
        scalable = target.Has(kRTFlagDynamicallyScalable) && dynamicResolution;
    }
    else
    {
        desc.width = camera.pixelRect.width;
        desc.height = camera.pixelRect.height;
        desc.colorFormat = camera.colorFormat;
        scalable = camera.dynamicResolution && dynamicResolution;
    }
    if (scalable)
        desc.flags |= kRTFlagDynamicallyScalable;
    desc.depthFormat = kRTDepthNone;
    if (uint32_t(desc.colorFormat) != GetGraphicsCaps().defaultFormat)
        desc.flags |= kRTFlagSRGB;
    return desc;
}

RenderTexture* GrabPasses::GetGrabTexture(const GrabPassCamera& camera, int32_t propertyID, bool unnamed, bool& reused)
{
    reused = false;
    const RenderTextureDesc desc = GetGrabTextureDesc(camera);
    RenderTexture* texture;
    if (unnamed)
    {
        // The old shared texture goes back before the new one is taken, so the frame holds at most
        // one. A failed take leaves the pointer null, not pointing at the released texture.
        GetRenderBufferManager().ReleaseTempBuffer(s_Shared);
        texture = s_Shared = TakeTemporary(desc);
    }
    else
    {
        for (const auto& entry : s_Named)
        {
            if (entry.first == propertyID)
            {
                reused = true;
                // The first request of the frame fixes the texture; the descriptor just computed
                // is ignored, even if the target has another size by now.
                return entry.second;
            }
        }
        texture = TakeTemporary(desc);
        if (texture != nullptr)
            s_Named.push_back(std::make_pair(propertyID, texture));
    }
    if (texture == nullptr)
        return nullptr;
    texture->Create();
    texture->SetFlipSign(false);
    texture->SetFilterModeInternal(kBilinear);
    return texture;
}

void GrabPasses::ApplyWithoutSet(int32_t grabTexture, ShaderPassContext& context)
{
    GrabPassCamera camera;
    if (s_Hooks.currentCamera == nullptr || !s_Hooks.currentCamera(camera))
        return;
    const int32_t name = Resolve(grabTexture);
    bool reused = false;
    RenderTexture* texture = GetGrabTexture(camera, name, name == GetGrabTextureID(), reused);
    if (texture == nullptr)
        return;
    const RectInt& rect = camera.pixelRect;
    // Copies on each call, also for a named texture the frame already had: the reuse result is not
    // consulted here.
    texture->GrabPixels(rect.x, rect.y, rect.width, rect.height);
    Publish(context.m_Properties, name, texture);
}

void GrabPasses::ResetFrame()
{
    // Grabs taken outside a render loop are still held: forgotten, they would stay taken from
    // the pool for good, one more each frame.
    ReleaseFrameTextures();
}

void GrabPasses::ReleaseFrameTextures()
{
    RenderBufferManager& pool = GetRenderBufferManager();
    pool.ReleaseTempBuffer(s_Shared);
    s_Shared = nullptr;
    for (const auto& entry : s_Named)
        pool.ReleaseTempBuffer(entry.second);
    // Together with the null above, this keeps a second release from returning the same textures
    // twice. Records of a GrabPassSet still hold their pointers, so no Apply may follow.
    s_Named.clear_dealloc();
}

void SetGrabPassHooks(const GrabPassHooks& hooks)
{
    s_Hooks = hooks;
}

GrabPassSet::GrabPassSet(MemLabelId label) : m_Label(label), m_Records(label)
{
}

GrabPassSet::~GrabPassSet()
{
    // Frees the records but not their textures, which go back through ReleaseFrameTextures. The
    // label must be the one the records were allocated with.
    for (Record* record : m_Records)
        TRELM_DELETE(record, m_Label);
}

GrabPassSet::Record* GrabPassSet::Find(int32_t name) const
{
    for (Record* record : m_Records)
        if (record->name == name)
            return record;
    return nullptr;
}

bool GrabPassSet::Grab(int32_t grabTexture, const GrabPassCamera& camera)
{
    const int32_t name = Resolve(grabTexture);
    // A set has one record per name; a repeated grab keeps the first camera's rectangle.
    if (Find(name) != nullptr)
        return true;
    const bool unnamed = name == GrabPasses::GetGrabTextureID();
    bool reused = false;
    RenderTexture* texture = GrabPasses::GetGrabTexture(camera, name, unnamed, reused);
    if (texture == nullptr || texture->GetColorSurface() == nullptr)
        return false;
    Record* record = TRELM_NEW(Record, m_Label)();
    record->name = name;
    record->texture = texture;
    record->copy = camera.pixelRect;
    texture->ClampRectToSize(record->copy.x, record->copy.y, record->copy.width, record->copy.height);
    record->flags = (unnamed ? kRecordUnnamed : 0u) | (reused ? kRecordGrabbed : 0u);
    m_Records.push_back(record);
    // The texture is published before this grab's pixels are in it; the copy follows in Apply.
    Publish(GetDefaultPassContext().m_Properties, name, texture);
    return true;
}

void GrabPassSet::Apply(int32_t grabTexture, ShaderPassContext& context)
{
    Record* record = Find(Resolve(grabTexture));
    if (record == nullptr)
        return;
    // Tests for the exact value, not the bit. A named record goes from 0 to 2 after its copy and
    // is then skipped; an unnamed one goes from 1 to 3, never equals 2 and is copied again on each
    // Apply. A named texture the frame already had starts at 2 and is not copied.
    if (record->flags != kRecordGrabbed)
    {
        record->texture->GrabPixels(record->copy.x, record->copy.y, record->copy.width, record->copy.height);
        record->flags |= kRecordGrabbed;
    }
    Publish(context.m_Properties, record->name, record->texture);
}
