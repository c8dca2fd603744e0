#pragma once
// SpriteAtlas: the asset that records where packed sprites lie on shared atlas textures. Each
// packed sprite has one record under its render-data key (a GUID and a 64-bit number); a sprite
// bound to the atlas copies its record into its own render data. The atlas's tag is what sprites
// name in their atlas tags. Main thread.

#include "Runtime/2D/Common/SpriteRenderDataKey.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Sprite;
class Texture2D;

// What a bound sprite takes into its render data.
struct SpriteAtlasData
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    Rectf textureRect = Rectf(0, 0, 0, 0);
    Vector2f textureRectOffset = Vector2f(0, 0);
    Vector2f atlasRectOffset = Vector2f(0, 0);
    Vector4f uvTransform = Vector4f(0, 0, 0, 0);
    float downscaleMultiplier = 0.f;
    uint32_t settingsRaw = 0; // the sprite render data's packing settings word

    static const char* GetTypeString() { return "SpriteAtlasData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class SpriteAtlas : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(SpriteAtlas, NamedObject)
    TRELM_DECLARE_SERIALIZE(SpriteAtlas)
public:
    static constexpr int32_t kClassID = 687078895;

    explicit SpriteAtlas(MemLabelId label);
    static void RegisterClass();

    // The record of key, or null. Valid until the map changes.
    const SpriteAtlasData* FindRenderData(const SpriteRenderDataKey& key) const;
    bool CanBindTo(const SpriteRenderDataKey& key) const { return FindRenderData(key) != nullptr; }
    // An equal key keeps its first record (false).
    bool AddRenderData(const SpriteRenderDataKey& key, const SpriteAtlasData& data);
    size_t GetRenderDataCount() const { return m_RenderDataMap.size(); }

    const core::string& GetTag() const { return m_Tag; }
    void SetTag(const core::string& tag) { m_Tag = tag; }
    bool IsVariant() const { return m_IsVariant; }
    void SetIsVariant(bool isVariant) { m_IsVariant = isVariant; }
    dynamic_array<PPtr<Sprite> >& GetPackedSprites() { return m_PackedSprites; }
    dynamic_array<core::string>& GetPackedSpriteNames() { return m_PackedSpriteNamesToIndex; }

    void AwakeFromLoad(int mode) override { (void)mode; }
    void CheckConsistency() override {}
    void Reset() override {}

    // One record of the map.
    struct Entry
    {
        SpriteRenderDataKey key;
        SpriteAtlasData data;
    };
    struct KeyHash
    {
        uint32_t operator()(const SpriteRenderDataKey& key) const;
        uint32_t operator()(const Entry& entry) const { return (*this)(entry.key); }
    };
    struct KeyEqual
    {
        bool operator()(const Entry& entry, const SpriteRenderDataKey& key) const { return entry.key == key; }
        bool operator()(const Entry& entry, const Entry& other) const { return entry.key == other.key; }
    };

protected:
    ~SpriteAtlas() override;

private:
    core::hash_set<Entry, KeyHash, KeyEqual> m_RenderDataMap;
    dynamic_array<PPtr<Sprite> > m_PackedSprites;
    dynamic_array<core::string> m_PackedSpriteNamesToIndex;
    core::string m_Tag;
    bool m_IsVariant = false;
};
