#include "Runtime/2D/Common/Sprite.h"

#include "Runtime/2D/Common/SpriteAtlasHooks.h"
#include "Runtime/2D/Common/SpriteUser.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/2D/Utility/SpriteUtility.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Utilities/IDPool.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>
#include <cmath>
#include <limits>

TRELM_IMPLEMENT_OBJECT_CLASS(Sprite)

namespace SpriteDetail
{
    RuntimeStatic<IDPool> s_SpriteIDGenerator(kMemSprites, "Rendering", "SpriteIDGenerator");
    SpriteAtlasHooks s_AtlasHooks;

    bool HasReadablePixels(const Texture2D* texture)
    {
        return texture != nullptr && texture->IsReadable() && texture->GetSharedTextureData() != nullptr;
    }

    bool IsUsablePixelsPerUnit(float value)
    {
        return std::isfinite(value) && value > 0.f;
    }
}

void SetSpriteAtlasHooks(const SpriteAtlasHooks& hooks)
{
    SpriteDetail::s_AtlasHooks = hooks;
}

void SpriteUser::AttachToSprite(Sprite* sprite)
{
    if (m_Sprite != nullptr)
    {
        if (m_Previous != nullptr)
            m_Previous->m_Next = m_Next;
        else
            m_Sprite->m_FirstUser = m_Next;
        if (m_Next != nullptr)
            m_Next->m_Previous = m_Previous;
        else
            m_Sprite->m_LastUser = m_Previous;
        m_Previous = m_Next = nullptr;
    }
    m_Sprite = sprite;
    if (sprite == nullptr)
        return;
    m_Previous = sprite->m_LastUser;
    if (m_Previous != nullptr)
        m_Previous->m_Next = this;
    else
        sprite->m_FirstUser = this;
    sprite->m_LastUser = this;
}

Sprite::Sprite(MemLabelId label)
    : NamedObject(label)
    , m_AtlasTags(label)
{
}

Sprite::~Sprite()
{
    // Cleaned up already when it was registered; a sprite that never was has no users or ID.
    while (m_FirstUser != nullptr)
        m_FirstUser->DetachFromSprite();
}

void SpriteUtility::MarkAllSpritesForRebuild()
{
    dynamic_array<Object*> sprites(kMemTempAlloc);
    Object::FindObjectsOfType(Sprite::GetTypeStatic(), sprites);
    for (Object* sprite : sprites)
        static_cast<Sprite*>(sprite)->SetRenderDataDirty();
}

void Sprite::RegisterClass()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<Sprite>("Sprite", "", "Core", kClassID));
    Texture::SetTexturesReloadedCallback(&SpriteUtility::MarkAllSpritesForRebuild);
}

void Sprite::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    const int32_t self = GetInstanceID();
    BindToAtlas((mode & kInstantiateOrCreateFromCodeAwakeFromLoad) == 0);
    if (!Object::StillExists(self, this))
        return;
    if (m_SpriteID == 0)
        m_SpriteID = SpriteDetail::s_SpriteIDGenerator->Allocate();
}

void Sprite::CleanupOnUnregister()
{
    // Each user is unlinked before it hears: its handler may destroy it or other users.
    while (SpriteUser* user = m_FirstUser)
    {
        user->DetachFromSprite();
        user->SpriteDestroyed();
    }
    m_RD.ReleaseSharedData();
    if (m_SpriteID != 0)
        SpriteDetail::s_SpriteIDGenerator->Free(m_SpriteID);
    m_SpriteID = 0;
    Super::CleanupOnUnregister();
}

void Sprite::Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, uint32_t extrude, SpriteMeshType meshType,
    const Vector4f& border, bool isPolygon, float pixelsToUnits, float detail, const Outlines* outline,
    const Outlines* physicsShape, bool generateFallbackPhysicsShape, const dynamic_array<SecondarySpriteTexture>* secondaryTextures)
{
    using namespace SpriteDetail;
    const bool hasOutline = outline != nullptr && !outline->empty();
    const bool readable = HasReadablePixels(texture);
    bool tight = meshType == kSpriteMeshTypeTight && (hasOutline || (rect.width >= 32.f && rect.height >= 32.f)) && readable;
    tight = tight || isPolygon;

    m_Rect = rect;
    m_Pivot = pivot;
    m_Offset = Vector2f(rect.width * (pivot.x - 0.5f), rect.height * (pivot.y - 0.5f));
    if (IsUsablePixelsPerUnit(pixelsToUnits))
        m_PixelsToUnits = pixelsToUnits;
    m_Extrude = extrude;
    m_Border = border;
    m_IsPolygon = isPolygon;
    m_RD.texture = PPtr<Texture2D>(texture);

    if (tight)
    {
        Rectf bounds;
        m_RD.GenerateTightMesh(m_Rect, m_Offset, m_Extrude, bounds, m_IsPolygon, hasOutline ? outline : nullptr, m_PixelsToUnits, detail);
        m_RD.textureRect = Rectf(bounds.x + m_Rect.x, bounds.y + m_Rect.y, bounds.width, bounds.height);
        m_RD.settingsRaw |= SpriteSettings::kTightMesh;
    }
    else
    {
        m_RD.GenerateQuad(m_Rect, m_Offset, m_PixelsToUnits);
        m_RD.textureRect = m_Rect;
        m_RD.settingsRaw = (m_RD.settingsRaw & ~SpriteSettings::kTightMesh) | ((uint32_t(meshType) & 1u) << 6);
    }
    m_RD.textureRectOffset = Vector2f(m_RD.textureRect.x - m_Rect.x, m_RD.textureRect.y - m_Rect.y);
    if (secondaryTextures != nullptr)
        m_RD.secondaryTextures = *secondaryTextures;

    if (physicsShape != nullptr && !physicsShape->empty())
    {
        m_PhysicsShape.clear_dealloc();
        m_PhysicsShape.resize_initialized(physicsShape->size());
        for (size_t i = 0; i < physicsShape->size(); ++i)
        {
            const dynamic_array<Vector2f>& source = (*physicsShape)[i];
            dynamic_array<Vector2f>& target = m_PhysicsShape[i];
            target.reserve(source.size());
            for (const Vector2f& p : source)
                target.push_back(Vector2f((p.x - m_Offset.x) / m_PixelsToUnits, (p.y - m_Offset.y) / m_PixelsToUnits));
        }
        return;
    }
    if (generateFallbackPhysicsShape)
    {
        m_PhysicsShape.clear_dealloc();
        if (readable || m_IsPolygon)
            GeneratePhysicsShape(200, true, m_PhysicsShape, 0, 0.25f);
    }
}

Texture2D* Sprite::GetAlphaTexture() const
{
    return m_RD.alphaTexture.Get();
}

AABB Sprite::GetBounds(bool flipX, bool flipY, bool pivotCentred) const
{
    const float ppu = m_PixelsToUnits;
    Vector2f f(0.5f, 0.5f), h(m_Offset.x / ppu, m_Offset.y / ppu);
    if (pivotCentred)
    {
        f = Vector2f(std::fabs(m_Pivot.x - 0.5f) + 0.5f, std::fabs(m_Pivot.y - 0.5f) + 0.5f);
        h = Vector2f(0, 0);
    }
    const float c = m_Rect.width / ppu * f.x, r = m_Rect.height / ppu * f.y;
    float x0 = -c - h.x, x1 = c - h.x, y0 = -r - h.y, y1 = r - h.y;
    if (flipX)
    {
        const float a = x0;
        x0 = -x1;
        x1 = -a;
    }
    if (flipY)
    {
        const float a = y0;
        y0 = -y1;
        y1 = -a;
    }
    const Vector3f low(std::min(x0, x1), std::min(y0, y1), -0.1f), high(std::max(x0, x1), std::max(y0, y1), 0.1f);
    return AABB((low + high) * 0.5f, (high - low) * 0.5f);
}

void Sprite::SetAtlasTags(const dynamic_array<core::string>& tags)
{
    m_AtlasTags.clear_dealloc();
    for (const core::string& tag : tags)
        m_AtlasTags.push_back(tag);
}

void Sprite::SetAtlas(PPtr<SpriteAtlas> atlas)
{
    m_SpriteAtlas = atlas;
    const int32_t self = GetInstanceID();
    BindToAtlas(true);
    if (Object::StillExists(self, this))
        NotifyUsersChanged();
}

void Sprite::NotifyUsersChanged()
{
    const int32_t self = GetInstanceID();
    dynamic_array<SpriteUser*> users(kMemTempAlloc);
    for (SpriteUser* user = m_FirstUser; user != nullptr; user = user->m_Next)
        users.push_back(user);
    for (SpriteUser* user : users)
    {
        // A handler may destroy this sprite or any user: call only users still linked here.
        if (!Object::StillExists(self, this))
            return;
        bool linked = false;
        for (SpriteUser* current = m_FirstUser; current != nullptr && !linked; current = current->m_Next)
            linked = current == user;
        if (linked)
            user->SpriteChanged();
    }
}

void Sprite::BindToAtlas(bool searchByTags)
{
    // A copy: a hook may install others while it runs.
    const SpriteAtlasHooks hooks = SpriteDetail::s_AtlasHooks;
    if (hooks.findAtlasForSprite == nullptr || hooks.getPackedData == nullptr || hooks.isLiveAtlas == nullptr)
        return;
    const int32_t self = GetInstanceID();
    if (searchByTags && !hooks.isLiveAtlas(m_SpriteAtlas.GetInstanceID()) && !m_AtlasTags.empty())
    {
        const int32_t found = hooks.findAtlasForSprite(*this);
        if (!Object::StillExists(self, this))
            return;
        if (found != 0)
            m_SpriteAtlas.SetInstanceID(found);
    }
    SpritePackedData packed;
    if (!hooks.getPackedData(m_SpriteAtlas.GetInstanceID(), *this, packed) || !Object::StillExists(self, this))
        return;
    m_RD.texture = packed.texture;
    m_RD.alphaTexture = packed.alphaTexture;
    m_RD.textureRect = packed.textureRect;
    m_RD.textureRectOffset = packed.textureRectOffset;
    m_RD.atlasRectOffset = packed.atlasRectOffset;
    m_RD.uvTransform = packed.uvTransform;
    m_RD.downscaleMultiplier = packed.downscaleMultiplier;
    m_RD.settingsRaw = packed.settingsRaw;
    m_RD.SetDirty();
}

bool Sprite::PrepareRenderData(bool upload)
{
    if (m_RD.GetTexture() == nullptr && (m_RD.settingsRaw & SpriteSettings::kPrepareWithoutTexture) == 0)
        return false;
    m_RD.GenerateUVs(false, m_Pivot, m_Rect);
    if (upload)
        m_RD.UploadBuffers();
    return true;
}

void Sprite::SetPhysicsShape(const Outlines& outlines)
{
    m_PhysicsShape.clear_dealloc();
    m_PhysicsShape.resize_initialized(outlines.size());
    for (size_t i = 0; i < outlines.size(); ++i)
        m_PhysicsShape[i] = outlines[i];
}

void Sprite::GeneratePhysicsShape(uint8_t alphaTolerance, bool holeDetection, Outlines& outlines, int32_t extrude, float detail) const
{
    if (m_IsPolygon)
    {
        SharedMeshData* shared = m_RD.AcquireSharedData();
        VertexData& vertices = shared->GetVertexData();
        uint32_t stride = 0;
        const uint8_t* positions = vertices.GetChannelDataIfFormat(kShaderChannelVertex, kVertexFormatFloat, 2, stride);
        const uint32_t indexCount = uint32_t(shared->indexBuffer.size() / sizeof(uint16_t));
        if (positions != nullptr && indexCount != 0 && shared->indexFormat == kIndexFormat16)
        {
            dynamic_array<Vector2f> outline(kMemDynamicArray);
            SpriteUtility::GenerateOutlineFromMesh(reinterpret_cast<const uint16_t*>(shared->indexBuffer.data()), indexCount, positions, stride,
                                                   vertices.GetVertexCount(), outline);
            if (!outline.empty())
                outlines.push_back(outline);
        }
        SharedObject::Release(shared);
        return;
    }
    if (extrude < 0)
        extrude = int32_t(std::min<uint32_t>(m_Extrude, uint32_t(std::numeric_limits<int32_t>::max())));
    outlines.clear_dealloc();
    const SpriteUtility::OutlineRequest request{ m_RD.texture.GetInstanceID(), m_Rect, m_Offset, alphaTolerance, holeDetection, extrude, 1, true,
                                                 m_PixelsToUnits, detail };
    SpriteUtility::GenerateOutline(request, outlines, nullptr, nullptr, nullptr);
    const float scale = 1.f / m_PixelsToUnits;
    for (dynamic_array<Vector2f>& outline : outlines)
        for (Vector2f& p : outline)
            p = Vector2f(p.x * scale, p.y * scale);
}

void Sprite::SetBones(const dynamic_array<SpriteBone>& bones)
{
    m_Bones.clear_dealloc();
    for (const SpriteBone& bone : bones)
        m_Bones.push_back(bone);
}
