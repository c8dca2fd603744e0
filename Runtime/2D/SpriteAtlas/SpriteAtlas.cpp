#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasBinding.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Serialize/IdentifierSerializeTraits.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeMapField.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Utilities/SpookyHash.h"

#include <cstring>
#include <type_traits>

TRELM_IMPLEMENT_OBJECT_CLASS(SpriteAtlas)

namespace SpriteAtlasStorage
{
    // Vectors and quaternions are marked as such in the type tree.
    constexpr uint32_t kVectorMetaFlag = 0x200000;

    typedef StoredPair<SpriteRenderDataKey, SpriteAtlasData> StoredRecord;

    // "m_PackedSpriteNamesToIndex": its array is aligned inside the field as well as after it.
    struct AlignedNames
    {
        dynamic_array<core::string>* names;

        static const char* GetTypeString() { return "vector"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.TransferSTLStyleArray(*names);
            transfer.Align();
        }
    };
}

template<class TransferFunction>
void SpriteAtlasData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    transfer.Transfer(textureRect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset", SpriteAtlasStorage::kVectorMetaFlag);
    transfer.Transfer(atlasRectOffset, "atlasRectOffset", SpriteAtlasStorage::kVectorMetaFlag);
    transfer.Transfer(uvTransform, "uvTransform", SpriteAtlasStorage::kVectorMetaFlag);
    transfer.Transfer(downscaleMultiplier, "downscaleMultiplier");
    transfer.Transfer(settingsRaw, "settingsRaw");
}

uint32_t SpriteAtlas::KeyHash::operator()(const SpriteRenderDataKey& key) const
{
    // The key's 24 bytes, without the pair's padding.
    uint8_t bytes[sizeof(key.first.data) + sizeof(key.second)];
    std::memcpy(bytes, key.first.data, sizeof(key.first.data));
    std::memcpy(bytes + sizeof(key.first.data), &key.second, sizeof(key.second));
    uint64_t first = 0;
    uint64_t second = 0;
    SpookyHash::Hash128(bytes, sizeof(bytes), &first, &second);
    return uint32_t(first);
}

void SpriteAtlas::RegisterClass()
{
    // Sprites bind through the atlases from the class's start-up to its clean-up.
    TypeRegistration registration = MakeObjectTypeRegistration<SpriteAtlas>("SpriteAtlas", "", "Core", kClassID);
    registration.initCallback = &InstallSpriteAtlasBinding;
    registration.cleanupCallback = &RemoveSpriteAtlasBinding;
    GetTypeManager().RegisterType(registration);
}

SpriteAtlas::SpriteAtlas(MemLabelId label)
    : NamedObject(label), m_RenderDataMap(label), m_PackedSprites(label), m_PackedSpriteNamesToIndex(label), m_Tag(label)
{
}

SpriteAtlas::~SpriteAtlas() = default;

const SpriteAtlasData* SpriteAtlas::FindRenderData(const SpriteRenderDataKey& key) const
{
    const auto found = m_RenderDataMap.find(key);
    return found != m_RenderDataMap.end() ? &found->data : nullptr;
}

bool SpriteAtlas::AddRenderData(const SpriteRenderDataKey& key, const SpriteAtlasData& data)
{
    return m_RenderDataMap.insert(Entry{key, data}).second;
}

template<class TransferFunction>
void SpriteAtlas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PackedSprites, "m_PackedSprites");
    transfer.Align();
    SpriteAtlasStorage::AlignedNames names{&m_PackedSpriteNamesToIndex};
    transfer.Transfer(names, "m_PackedSpriteNamesToIndex");
    transfer.Align();

    // The map goes through its records in an array. Filled first in every kind, so a checked
    // read of data without the field leaves the map as it was.
    dynamic_array<SpriteAtlasStorage::StoredRecord> records(kMemTempAlloc);
    records.reserve(m_RenderDataMap.size());
    for (const Entry& entry : m_RenderDataMap)
        records.push_back(SpriteAtlasStorage::StoredRecord{entry.key, entry.data});
    MapField<SpriteAtlasStorage::StoredRecord> map{&records};
    transfer.Transfer(map, "m_RenderDataMap");
    if constexpr (TransferFunction::kIsReading || std::is_same_v<TransferFunction, PPtrRemapper>)
    {
        // A read, or a remap that may have rewritten the textures. Of equal keys the first stays.
        m_RenderDataMap.clear();
        for (const SpriteAtlasStorage::StoredRecord& record : records)
            m_RenderDataMap.insert(Entry{record.first, record.second});
    }

    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Align();
    transfer.Transfer(m_IsVariant, "m_IsVariant");
    transfer.Align();
}
TRELM_IMPLEMENT_SERIALIZE(SpriteAtlas)
