#pragma once
// UI::CanvasRenderer: the component that carries one piece of canvas geometry (a mesh, the
// materials of its sub-meshes, a main and an alpha texture, a tint, an optional clip rectangle
// and a cull switch) for the nearest canvas above it. Setters only store, set dirty bits and
// queue the renderer with the canvas manager; once per canvas update the manager has each
// queued renderer copy what changed into its slot records (SyncToSlots), which batching reads.
// A renderer with a pop instruction owns a second slot, placed after its descendants.
//
//   Script-facing ... SetColor, SetMesh, SetMaterialCount/SetMaterial (and the pop forms),
//                     SetTexture, SetAlphaTexture, SetCull, Enable/DisableRectClipping,
//                     SetHasPopInstruction, Clear
//   Canvas-facing ... SetCanvas, AssignSlot, SyncToSlots, OnHierarchyChanged
//
// Main thread. The canvas is kept by instance ID: it may go first.

#include "Modules/UI/CanvasSlotList.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/dynamic_array.h"

class Material;
class Mesh;
class SharedMeshData;
class Texture;
struct TransformAccess;

namespace UI
{
    class Canvas;

    enum CanvasRendererSyncFlags : uint16_t
    {
        kSyncWorldRect = 0x0001,
        kSyncTransform = 0x0002,
        kSyncLocalBounds = 0x0004,
        kSyncMaterials = 0x0008,
        kSyncClipRect = 0x0010,
        kSyncGeometry = 0x0020,
        kSyncColor = 0x0040,
        kSyncAlpha = 0x0080,
        kSyncSlotIndex = 0x0100,
        kSyncCull = 0x0200,
        kSyncWhenInactive = 0x0400,
        kSyncRebatch = 0x0800,
    };

    class CanvasRenderer : public Trelm::Component
    {
        TRELM_DECLARE_OBJECT_CLASS(CanvasRenderer, Trelm::Component)
        TRELM_DECLARE_SERIALIZE(CanvasRenderer)
    public:
        explicit CanvasRenderer(MemLabelId label);

        // Class start-up: the renderer change systems and the two message handlers; shut-down
        // withdraws the systems.
        static void InitializeClass();
        static void CleanupClass();

        void AwakeFromLoad(int mode) override;
        void CheckConsistency() override;
        void CleanupOnUnregister() override;
        void WillDestroyComponent() override { SetCanvas(nullptr); }
        void Deactivate(int operation) override;

        // --- script-facing ------------------------------------------------------------------
        // Queued even when unchanged.
        void SetColor(const ColorRGBAf& color);
        ColorRGBAf GetColor() const;
        // Readable meshes only; a sub-mesh of more than 65,535 vertices (a 16-bit draw cannot
        // reach its end) or an unreadable mesh leaves no geometry, with an error.
        void SetMesh(Mesh* mesh);
        // False (nothing changed) for a negative count.
        bool SetMaterialCount(int32_t count);
        bool SetPopMaterialCount(int32_t count);
        int32_t GetMaterialCount() const { return int32_t(m_Materials.size()); }
        int32_t GetPopMaterialCount() const { return int32_t(m_PopMaterials.size()); }
        // An index outside the array logs "Failed setting material. Index is out of bounds."
        void SetMaterial(Material* material, int32_t index);
        void SetPopMaterial(Material* material, int32_t index);
        void SetTexture(Texture* texture);
        void SetAlphaTexture(Texture* texture);
        bool GetCull() const { return m_Cull; }
        void SetCull(bool cull);
        void EnableRectClipping(const Vector4f& rect);
        void DisableRectClipping();
        bool GetHasPopInstruction() const { return m_HasPopInstruction; }
        void SetHasPopInstruction(bool value);
        void Clear();
        bool GetCullTransparentMesh() const { return m_CullTransparentMesh; }
        void SetCullTransparentMesh(bool value) { m_CullTransparentMesh = value; }
        // The main slot's depth, -1 without one.
        int32_t GetAbsoluteDepth() const { return m_MainSlot.IsAttached() ? m_MainSlot.depth : -1; }

        // --- canvas-facing ------------------------------------------------------------------
        Canvas* GetCanvas() const;
        // Another canvas: off the old one's pending set, contributions zeroed.
        void SetCanvas(Canvas* canvas);
        // A new main (or pop) slot in the canvas's list; every bit but the inactive one.
        void AssignSlot(CanvasSlotList& list, Canvas* canvas, bool pop);
        // The dirty state into the slots, in the steps' order; postponed on an inactive game
        // object unless kSyncWhenInactive.
        void SyncToSlots();
        // The nearest canvas above takes the renderer; the canvases whose order it changes are
        // marked.
        void OnHierarchyChanged();
        // The renderer TRS system's change: with pixel perfection on a screen canvas the
        // dimensions message first (when asked), then the move's bits.
        void OnTransformChanged(bool sendMessage);

        // The renderer change systems' pending changes: a sibling move marks the order of the
        // canvas holding the slot, a transform move runs OnTransformChanged with the message.
        static void ProcessTransformChanges();
        // After the pending changes: whether a move or bounds change waits for the sync. False
        // when a receiver of the changes' messages destroyed the renderer.
        bool GetHasMoved();

        uint16_t GetDirtyFlags() const { return m_DirtyFlags; }
        const CanvasSlotHandle& GetMainSlot() const { return m_MainSlot; }
        const CanvasSlotHandle& GetPopSlot() const { return m_PopSlot; }
        uint32_t GetVertexContribution() const { return m_VertexCount; }
        uint32_t GetIndexContribution() const { return m_IndexCount; }

    protected:
        ~CanvasRenderer() override;

    private:
        static void OnCanvasGroupChanged(Object* receiver, int, void*);
        static void OnCanvasHierarchyChanged(Object* receiver, int, void*);
        static void OnParentHierarchyChanged(const TransformAccess* pairs, uint32_t count);

        void MarkDirty(uint16_t flags);
        bool SetMaterialCountOf(dynamic_array<int32_t>& materials, int32_t count);
        void SetMaterialOf(dynamic_array<int32_t>& materials, Material* material, int32_t index);
        // The contributions to the canvas totals, updated by difference.
        void UpdateContributions(CanvasSlotList& list);
        void SetTransformInterest(bool interested);
        void ReleaseSlots();

        ColorRGBAf m_Color;
        SharedMeshData* m_SharedMeshData;
        Vector3f m_LocalBoundsMin;
        Vector3f m_LocalBoundsMax;
        dynamic_array<int32_t> m_Materials;
        dynamic_array<int32_t> m_PopMaterials;
        TextureID m_TextureID;
        TextureID m_AlphaTextureID;
        Vector4f m_TexelSize;
        bool m_TextureIsAlphaOnly;
        uint16_t m_DirtyFlags;
        bool m_Cull;
        bool m_CullTransparentMesh;
        bool m_EnableRectClipping;
        Vector4f m_ClipRect;
        bool m_HasPopInstruction;
        int32_t m_CanvasID;
        uint32_t m_VertexCount;
        uint32_t m_IndexCount;
        bool m_RegisteredForTransformChanges;
        CanvasSlotHandle m_MainSlot;
        CanvasSlotHandle m_PopSlot;
    };
}
