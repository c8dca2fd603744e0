// The stored form of a sprite in every transfer kind. Stored render data may be hostile: a mesh
// whose submesh leaves its indices or vertices, or a pixels-per-unit value that is not a finite
// positive number, loads as an empty mesh with one error naming the sprite.

#include "Runtime/2D/Common/Sprite.h"

#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/IdentifierSerializeTraits.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <cmath>
#include <type_traits>

#define TRELM_LOG_SOURCE "Runtime/2D/Common/SpriteRenderData"

namespace SpriteTransferDetail
{
    constexpr uint32_t kVectorMetaFlags = 0x200000;

    // The atlas class lives above sprites: its references are stored under its name through a
    // record of their own.
    struct StoredAtlasType
    {
        static const TypeRecord* GetTypeStatic()
        {
            static const TypeRecord record = [] {
                TypeRecord r = TRELM_UNREGISTERED_TYPE_RECORD;
                r.className = "SpriteAtlas";
                r.module = "Core";
                r.classID = 687078895;
                return r;
            }();
            return &record;
        }
    };

    // An outline of the physics shape: an array aligned after its points.
    struct StoredOutline
    {
        dynamic_array<Vector2f> points{ kMemDynamicArray };

        static const char* GetTypeString() { return "vector"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.TransferSTLStyleArray(points);
            transfer.Align();
        }
    };
}

template<class TransferFunction>
void SpriteBone::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Align();
    transfer.Transfer(position, "position", SpriteTransferDetail::kVectorMetaFlags);
    transfer.Transfer(rotation, "rotation");
    transfer.Transfer(length, "length");
    transfer.Transfer(parentId, "parentId");
}

template<class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    using namespace SpriteTransferDetail;
    Super::Transfer(transfer);
    transfer.Transfer(m_Rect, "m_Rect");
    transfer.Transfer(m_Offset, "m_Offset", kVectorMetaFlags);
    transfer.Transfer(m_Border, "m_Border");
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Pivot, "m_Pivot", kVectorMetaFlags);
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_IsPolygon, "m_IsPolygon");
    transfer.Align();
    transfer.Transfer(m_RenderDataKey, "m_RenderDataKey");
    transfer.Transfer(m_AtlasTags, "m_AtlasTags");
    transfer.Align();
    PPtr<StoredAtlasType> atlas(m_SpriteAtlas.GetInstanceID());
    transfer.Transfer(atlas, "m_SpriteAtlas");
    m_SpriteAtlas.SetInstanceID(atlas.GetInstanceID());
    transfer.Align();
    transfer.Transfer(m_RD, "m_RD");
    transfer.Align();

    dynamic_array<StoredOutline> shape(kMemTempAlloc);
    if constexpr (!TransferFunction::kIsReading)
    {
        shape.resize_initialized(m_PhysicsShape.size());
        for (size_t i = 0; i < m_PhysicsShape.size(); ++i)
            shape[i].points = m_PhysicsShape[i];
    }
    transfer.Transfer(shape, "m_PhysicsShape");
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
    {
        m_PhysicsShape.clear_dealloc();
        m_PhysicsShape.resize_initialized(shape.size());
        for (size_t i = 0; i < shape.size(); ++i)
            m_PhysicsShape[i].swap(shape[i].points);
    }
    transfer.Transfer(m_Bones, "m_Bones");
    transfer.Align();

    if constexpr (TransferFunction::kIsReading)
    {
        if (transfer.GetFlags() == kRebuildOnReadFlags)
            m_RD.SetDirty();
        CheckLoadedRenderData();
    }
}
TRELM_IMPLEMENT_SERIALIZE(Sprite)

template void SpriteBone::Transfer(BinaryStreamWrite&);
template void SpriteBone::Transfer(BinaryStreamRead&);
template void SpriteBone::Transfer(PPtrRemapper&);
template void SpriteBone::Transfer(TypeTreeBuilder&);
template void SpriteBone::Transfer(SafeBinaryRead&);

void Sprite::CheckLoadedRenderData()
{
    const bool unitsSound = std::isfinite(m_PixelsToUnits) && m_PixelsToUnits > 0.f;
    if (unitsSound && m_RD.IsMeshSound())
        return;
    TRELM_ERROR_OBJECT(GetInstanceID(),
                            "Sprite '%s': the stored mesh does not fit its indices and vertices, or its pixels per unit is not a positive number; it loads empty",
                            GetName());
    // Positions and bounds divide by it.
    if (!unitsSound)
        m_PixelsToUnits = 100.f;
    m_RD.ClearMesh();
}
