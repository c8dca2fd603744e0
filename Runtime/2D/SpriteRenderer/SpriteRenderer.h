#pragma once
// SpriteRenderer: draws one Sprite (renderer kind 3) tinted, optionally mirrored, inside or
// outside sprite masks, in one of three draw modes: simple (0, the sprite's own mesh), sliced
// (1) and tiled (2), whose geometry is generated at "m_Size" from the sprite's borders into a
// render data block of its own. It writes the sprite's textures and the mask flag into its
// custom properties and keeps the drawn size when the draw mode changes by adapting the
// transform's scale. Main thread; the tiling geometry is filled by a job it waits for.

#include "Runtime/2D/Common/SpriteUser.h"
#include "Runtime/2D/Masking/SpriteMaskInteraction.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/2D/Tiling/SpriteTiling.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"

class DeviceStencilState;
class MeshBuffers;
class SharedMeshData;
class SpriteRenderData;

// What a sprite render node carries beside the node (the sprite draw callbacks read it).
struct SpriteRenderNodeData
{
    MeshBuffers* buffers;             // a reference held
    SharedMeshData* sharedMesh;       // a reference held
    void* externalGeometry;           // filled by the kind's node filler
    ColorRGBAf color;
    uint8_t flipX;
    uint8_t flipY;
    SpriteMaskInteraction maskInteraction;
    ShaderPropertySheet* secondaryTextures; // a reference held, or null
};

class SpriteRenderer : public Renderer, public SpriteUser
{
    TRELM_DECLARE_OBJECT_CLASS(SpriteRenderer, Renderer)
    TRELM_DECLARE_SERIALIZE(SpriteRenderer)
public:
    static constexpr int kClassID = 212;
    enum DrawMode : int32_t { kDrawSimple = 0, kDrawSliced = 1, kDrawTiled = 2 };

    explicit SpriteRenderer(MemLabelId label);
    static void RegisterClass();

    // Nothing for the current ID. A sprite replacing one that did not resolve sets the size to
    // its world size. Then properties, link and render data follow.
    void SetSprite(PPtr<Sprite> sprite);
    PPtr<Sprite> GetSpritePPtr() const { return m_Sprite; }
    // The sprite it is linked to (the one "m_Sprite" names, when loaded).
    Sprite* GetCachedSprite() const { return GetSprite(); }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetFlipX(bool flip);
    void SetFlipY(bool flip);
    bool GetFlipX() const { return m_FlipX; }
    bool GetFlipY() const { return m_FlipY; }
    // Refreshes "_MaskInteractionEnabled".
    void SetMaskInteraction(SpriteMaskInteraction interaction);
    SpriteMaskInteraction GetMaskInteraction() const { return SpriteMaskInteraction(m_MaskInteraction); }
    // Unchanged: nothing. Keeps the drawn size (the transform's scale adapts).
    void SetDrawMode(int32_t mode);
    int32_t GetDrawMode() const { return m_DrawMode; }
    void SetSize(const Vector2f& size);
    const Vector2f& GetSize() const { return m_Size; }
    // Both kept in the tiling record, made by the first value other than the default (the
    // threshold compared bit for bit, so a stored -0 or NaN reads back); out of memory, the
    // default stays.
    void SetTileMode(int32_t mode);
    void SetAdaptiveModeThreshold(float threshold);
    bool WasSpriteAssigned() const { return m_WasSpriteAssigned; }
    // Where the node's box is centred; stored as "m_SpriteSortPoint" (another stored value sorts
    // as the centre).
    enum class SortPoint : int32_t
    {
        kCenter = 0,
        kPivot = 1,
    };
    SortPoint GetSpriteSortPoint() const { return SortPoint(m_SpriteSortPoint); }
    void SetSpriteSortPoint(SortPoint point) { m_SpriteSortPoint = int32_t(point); }
    // The sprite's secondary textures (null when none was ever set).
    ShaderPropertySheet* GetSecondaryTextures() const { return m_SecondaryTextures; }
    // Sliced or tiled geometry prepared but its filling job not yet scheduled.
    bool IsTilingPending() const { return m_TilingPending; }
    // The renderer's own geometry block: null until its first sliced or tiled geometry (a
    // simple-mode sprite never needs one), and again after its sprite stops being drawable.
    const SpriteRenderData* GetSlicedRenderData() const { return m_SlicedRenderData; }

    // The local box: the sprite's own (mirrored) in the simple mode, else "m_Size" around the
    // pivot with a depth of +-0.1; zero without a sprite.
    AABB GetLocalAABBForDrawMode(bool useSize) const;
    // The sprite's textures and the mask flag into the custom properties (nothing without a
    // sprite).
    void SetupProperties();
    // Follows "m_Sprite" (never loads); withBounds also refreshes the local box.
    void RefreshSpriteLink(bool withBounds);
    // Regenerates the sliced or tiled geometry, refreshes the box and tells the game object;
    // the message is its last step and may destroy this renderer.
    void UpdateRenderData();
    // The render data a draw uses now: the sprite's own in the simple mode, else the sliced
    // one when it holds geometry; null without a sprite. Waits for the tiling job.
    const SpriteRenderData* GetRenderDataToDraw();
    // A node's sprite data; false (no node) with more than one material slot (warned each
    // time), without a sprite or without drawable geometry. The data's references are the
    // caller's.
    bool PrepareRenderNodeData(SpriteRenderNodeData& out);
    static void ReleaseRenderNodeData(SpriteRenderNodeData& data);

    // One material slot, holding the default sprite material when there is one.
    void Reset() override;
    void AwakeFromLoad(int mode) override;
    void CheckConsistency() override;
    void WillDestroyComponent() override;

    // SpriteUser.
    void SpriteDestroyed() override {}
    void SpriteChanged() override;

    // The device's stencil state for a mask interaction (0-2; null before the graphics start).
    static const DeviceStencilState* GetMaskStencilState(SpriteMaskInteraction interaction);
    // The device lost its buffers: every sliced block uploads again; the stencil states go.
    static void InvalidateAllRenderData();
    // Sliced render data blocks alive (tests).
    static size_t GetSlicedRenderDataCount();
    // Where a reset renderer's material comes from: the graphics settings above this library
    // install it (the render pipeline's 2-D material, else the settings' own); none: no material.
    typedef Material* DefaultMaterialFunction();
    static void SetDefaultMaterialFunction(DefaultMaterialFunction* function);

protected:
    ~SpriteRenderer() override;

private:
    static void InitializeClass();
    static void CleanupClass();
    static void CreateMaskStencilStates();
    void AdaptScaleToDrawMode();
    // "OnSpriteTilingPropertyChange" to the game object (a call out: receivers may destroy).
    void SendTilingPropertyChange(const Sprite& sprite);
    void WaitForTiling();
    // Finishes the pending tiling geometry and uploads it.
    void FinishTiling();
    // Made on first need and listed for device loss (null when the memory manager refuses it);
    // dropping waits for the tiling job first.
    SpriteRenderData* GetOrCreateSlicedRenderData();
    void DropSlicedRenderData();
    // Drops the plan's mesh-data reference (the plan itself stays for the next geometry).
    void ReleaseTilingPlanMesh();

    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
    bool m_FlipX = false;
    bool m_FlipY = false;
    // Beside the flips: no gap before the tiling record's pointer at the end.
    bool m_WasSpriteAssigned = false;
    bool m_TilingPending = false;
    int32_t m_MaskInteraction = 0; // a SpriteMaskInteraction as stored
    int32_t m_SpriteSortPoint = 0; // a SortPoint as stored
    ShaderPropertySheet* m_SecondaryTextures = nullptr;
    SpriteRenderData* m_SlicedRenderData = nullptr;
    Vector2f m_Size = Vector2f(1, 1);
    int32_t m_DrawMode = kDrawSimple;
    int32_t m_PreviousDrawMode = kDrawSimple;
    // The geometry plan between UpdateRenderData and the tiling job, the job's fence and the
    // tiling settings; made by the first sliced or tiled geometry or the first setting other
    // than the default. Out of line: a simple sprite never needs them, and the frame's fill
    // reads the words before it of every renderer.
    static constexpr float kDefaultAdaptiveModeThreshold = 0.5f;
    struct Tiling
    {
        SpriteTilingPlan plan;
        JobFence fence;
        float adaptiveModeThreshold = kDefaultAdaptiveModeThreshold;
        int32_t tileMode = 0;
    };
    // Null when memory ran out.
    Tiling* MakeTiling();
    float GetAdaptiveModeThreshold() const { return m_Tiling != nullptr ? m_Tiling->adaptiveModeThreshold : kDefaultAdaptiveModeThreshold; }
    int32_t GetTileMode() const { return m_Tiling != nullptr ? m_Tiling->tileMode : 0; }
    Tiling* m_Tiling = nullptr;
};

// Registers a sliced render data block; one already listed is refused with a warning.
bool RegisterSlicedRenderData(SpriteRenderData& block);
void UnregisterSlicedRenderData(SpriteRenderData& block);
