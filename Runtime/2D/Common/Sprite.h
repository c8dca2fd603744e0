#pragma once
// Sprite: a rectangle of a texture with the mesh that draws it, its pivot, its pixels per unit,
// its nine-slice border, the atlas it may be packed into, the outlines 2-D colliders take from
// it and the bones of a skinned sprite. The render data (SpriteRenderData) holds the textures,
// the mesh and the device buffers. Objects that keep a pointer to a sprite are SpriteUsers.
// Main thread; render jobs read the render data, pivot, rectangle, pixels per unit and ID
// while the main thread leaves them alone.

#include "Runtime/2D/Common/SpriteRenderData.h"
#include "Runtime/2D/Common/SpriteRenderDataKey.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

#include <cstdint>

class Sprite;
class SpriteAtlas;
class SpriteUser;

struct SpriteBone
{
    core::string name{ kMemString };
    Vector3f position = Vector3f::zero;
    Quaternionf rotation = Quaternionf::identity;
    float length = 0.f;
    int32_t parentId = -1;

    static const char* GetTypeString() { return "SpriteBone"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

enum SpriteMeshType : int32_t
{
    kSpriteMeshTypeFullRect = 0,
    kSpriteMeshTypeTight = 1
};

// What a sprite takes from an atlas it is bound to.
struct SpritePackedData
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    Rectf textureRect = Rectf(0, 0, 0, 0);
    Vector2f textureRectOffset = Vector2f(0, 0);
    Vector2f atlasRectOffset = Vector2f(-1, -1);
    Vector4f uvTransform = Vector4f(1, 0, 1, 0);
    float downscaleMultiplier = 1.f;
    uint32_t settingsRaw = 0;
};

namespace SpriteUtility
{
    // Sets both render-data rebuild flags of every sprite; textures call it after they reload
    // (installed when the class registers).
    void MarkAllSpritesForRebuild();
}

class Sprite : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(Sprite, NamedObject)
    TRELM_DECLARE_SERIALIZE(Sprite)
    friend class SpriteUser;
public:
    static constexpr int kClassID = 213;
    using Outlines = dynamic_array<dynamic_array<Vector2f> >;

    explicit Sprite(MemLabelId label);
    static void RegisterClass();

    void AwakeFromLoad(int mode) override;
    void CleanupOnUnregister() override;

    // Fills a fresh sprite. pixelsToUnits <= 0 keeps the current value. outline and
    // physicsShape: outlines in pixels around the pivot, optional.
    void Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, uint32_t extrude, SpriteMeshType meshType,
        const Vector4f& border, bool isPolygon, float pixelsToUnits, float detail, const Outlines* outline,
        const Outlines* physicsShape, bool generateFallbackPhysicsShape, const dynamic_array<SecondarySpriteTexture>* secondaryTextures);

    // --- Queries ---------------------------------------------------------------------------
    SpriteRenderData& GetRenderData() { return m_RD; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }
    SpriteRenderData* GetRenderDataPtr() { return &m_RD; }
    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    Vector2f GetPivotInPixels() const { return Vector2f(m_Pivot.x * m_Rect.width, m_Pivot.y * m_Rect.height); }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    uint32_t GetExtrude() const { return m_Extrude; }
    bool IsPolygon() const { return m_IsPolygon; }
    uint32_t GetSpriteID() const { return m_SpriteID; }
    Texture2D* GetTexture() const { return m_RD.GetTexture(); }
    Texture2D* GetAlphaTexture() const;
    // Local box: z from -0.1 to 0.1; pivotCentred makes it symmetric about the pivot.
    AABB GetBounds(bool flipX = false, bool flipY = false, bool pivotCentred = false) const;

    // --- Atlases ---------------------------------------------------------------------------
    const SpriteRenderDataKey& GetRenderDataKey() const { return m_RenderDataKey; }
    void SetRenderDataKey(const SpriteRenderDataKey& key) { m_RenderDataKey = key; }
    const dynamic_array<core::string>& GetAtlasTags() const { return m_AtlasTags; }
    void SetAtlasTags(const dynamic_array<core::string>& tags);
    PPtr<SpriteAtlas> GetSpriteAtlas() const { return m_SpriteAtlas; }
    // Binds to the atlas, then tells every user (which may destroy this sprite).
    void SetAtlas(PPtr<SpriteAtlas> atlas);
    // Takes the atlas's packed data when it has some (searchByTags: find one by the tags first
    // when the current one does not resolve).
    void BindToAtlas(bool searchByTags);

    // --- Render data -----------------------------------------------------------------------
    void SetRenderDataDirty() { m_RD.SetDirty(); }
    // False (nothing done) when the texture does not resolve and settings bit 8 is clear.
    bool PrepareRenderData(bool upload);
    bool IsRenderDataReady() const { return m_RD.GetMeshBuffers() != nullptr && !m_RD.AreUVsDirty() && !m_RD.AreBuffersDirty(); }

    // --- Physics shape and bones -----------------------------------------------------------
    const Outlines& GetPhysicsShape() const { return m_PhysicsShape; }
    // World units around the pivot.
    void SetPhysicsShape(const Outlines& outlines);
    // Outlines in world units: the mesh's boundary for a polygon, else traced from the texture's
    // alpha (a negative extrude takes the sprite's).
    void GeneratePhysicsShape(uint8_t alphaTolerance, bool holeDetection, Outlines& outlines, int32_t extrude, float detail) const;
    const dynamic_array<SpriteBone>& GetBones() const { return m_Bones; }
    void SetBones(const dynamic_array<SpriteBone>& bones);

    // Set on a read whose transfer flags are exactly this: the render data is rebuilt.
    static constexpr uint32_t kRebuildOnReadFlags = 0x4000;

protected:
    ~Sprite() override;

private:
    void NotifyUsersChanged();
    // The stored render data a draw cannot read safely: one error, an empty mesh.
    void CheckLoadedRenderData();

    Rectf m_Rect = Rectf(0, 0, 0, 0);
    Vector2f m_Offset = Vector2f(0, 0);
    Vector4f m_Border = Vector4f(0, 0, 0, 0);
    Vector2f m_Pivot = Vector2f(0, 0);
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.f;
    uint32_t m_Extrude = 0;
    bool m_IsPolygon = false;
    SpriteUser* m_FirstUser = nullptr;
    SpriteUser* m_LastUser = nullptr;
    SpriteRenderDataKey m_RenderDataKey;
    dynamic_array<core::string> m_AtlasTags;
    PPtr<SpriteAtlas> m_SpriteAtlas;
    Outlines m_PhysicsShape{ kMemDynamicArray };
    dynamic_array<SpriteBone> m_Bones{ kMemDynamicArray };
    uint32_t m_SpriteID = 0;
};
