#pragma once
// Tilemap: a sparse set of tiles keyed by cell, laid out by the grid it is attached to. Each
// tile indexes four shared, reference-counted arrays (assets, sprites, matrices, colours); tiles
// with equal values share one entry. Cells may carry an animation record of their own.
//
//   Records ....... ApplyTileData, ClearTileData, SetTileAnimationData, SetTileAnimationFrame
//   Whole map ..... SetTileColor, ClearAllTiles, GrowBounds (grow-only until ClearAllTiles)
//   Assets ........ SetTileAsset, RefreshTileAsset: the asset's callbacks fill the records
//                   (TileAssetCallbacks.h); the requests of one set are batched, each cell once
//   Layout ........ the GridLayout operations, forwarded to the grid (defaults without one)
//
// Every change is announced to the components of the game object ("OnTilemapChanged",
// "kOnTilemapTilePreChange", "kOnTilemapTileChanged"). Receivers may destroy the tile map: an
// operation that finds itself gone after a message stops there.
//
// Invariant (kept by every operation and re-established on load): the count of a shared entry
// is the number of tiles whose matching index names it, and every index of a tile names an entry
// of its array or is TilemapIndex::kNone. Main thread only.

#include "Modules/Grid/Public/GridLayout.h"
#include "Modules/Tilemap/Public/TilemapTile.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GameCode/BehaviourListNode.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

#include <map>
#include <set>

class Grid;
struct TileData;

class Tilemap : public GridLayout
{
    TRELM_DECLARE_OBJECT_CLASS(Tilemap, GridLayout)
    TRELM_DECLARE_SERIALIZE(Tilemap)
public:
    // Map and set nodes come from the tile-map label, 16-byte aligned.
    template<class V>
    using CellMap = std::map<Vector3Int, V, TilemapCellOrder, stl_allocator<std::pair<const Vector3Int, V>, kMemTilemapId, 16>>;
    typedef CellMap<Tile> TileMap;
    typedef CellMap<TileAnimationData> AnimationMap;
    template<class T> using SharedArray = dynamic_array<TilemapRefCountedData<T>>;

    explicit Tilemap(MemLabelId label);

    typedef std::set<Vector3Int, TilemapCellOrder, stl_allocator<Vector3Int, kMemTilemapId, 16>> CellSet;

    // Clears the pending instantiation and the runtime arrays.
    void Reset() override;
    // The defaults, then ClearAllTiles.
    void ResetToDefaults();
    // The grid-dimensions handler and the re-parenting system.
    static void InitializeClass();
    static void CleanupClass();
    // Finds the grid (modes 1, 4, 8); tile objects wait for the first update (modes 1, 4),
    // animations restart; "OnTilemapChanged" 2 for mode 0 or bit 16.
    void AwakeFromLoad(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // Creates deferred tile objects, then advances the animations of this frame's regions.
    void Update() override;
    // The animation clock's inputs, as the time manager gives them for the frame.
    struct AnimationClock
    {
        double now;
        float deltaTime, unscaledDeltaTime, timeScale;
    };
    // At the time manager's clock; nothing without one.
    void AnimateTiles();
    void AnimateTilesAt(const AnimationClock& clock);
    // The first grid on the game object or up the hierarchy that is enabled and in its manager.
    Grid* FindParentGrid() const;
    // Re-finds the grid; "OnTilemapChanged" 4 whether or not it changed.
    void RefreshGrid();

    // A cell rectangle, bounds inclusive, whose animated tiles advance at the next update.
    struct AnimationRegion
    {
        int32_t xMin, yMin, xMax, yMax;
    };
    // What a renderer supplies each frame for the cells it shows.
    void AddAnimationRegion(const AnimationRegion& region) { m_AnimationRegions.push_back(region); }
    size_t GetAnimationRegionCount() const { return m_AnimationRegions.size(); }

    // Nothing for an empty cell or a tile whose colour the asset owns (flag 1) or one that has
    // the colour already; otherwise announced with mask 0x100000.
    void SetTileColor(const Vector3Int& position, const ColorRGBAf& color);
    // Bounds reset, tile objects destroyed, everything freed; one "OnTilemapChanged" 7.
    void ClearAllTiles();
    // Releases the tile's sprite, matrix and colour entries (its indices become kNone), destroys
    // its object, clears its flags; the asset index stays.
    void ClearTileData(const Vector3Int& position);
    // Sets, replaces or (an ID that resolves to nothing) removes the tile at position, then asks
    // the old and the new asset which cells to refresh. An outermost set collects those requests
    // and refreshes each cell once when its callbacks are done.
    void SetTileAsset(const Vector3Int& position, int32_t assetID);
    // Re-queries the cell's asset; queued while a set collects. No data: the cell's data and
    // animation are cleared.
    void RefreshTileAsset(const Vector3Int& position);
    // The asset's data and animation for the tile at position; false when the asset does not
    // resolve or gives no data.
    bool GetTileDataFromAsset(const Vector3Int& position);
    // Replaces the tile's object with a clone of its prefab placed at the tile anchor (none when
    // the game object's hide flags hold all bits of 61), then runs the asset's start-up.
    void CreateTileObject(const Vector3Int& position);
    bool GetInstantiationPending() const { return m_InstantiationPending; }
    void SetInstantiationPending(bool pending) { m_InstantiationPending = pending; }
    // Stores what the tile's asset produced. A tile that never had data takes matrix and colour
    // whatever the flags; later ones only when the flags claim them.
    void ApplyTileData(const Vector3Int& position, const TileData& data);
    // No sprites: the record goes. Otherwise created or replaced, its clock restarted.
    void SetTileAnimationData(const Vector3Int& position, TileAnimationData&& animation);
    // Shows sprite (an instance ID) as the tile's animation frame.
    void SetTileAnimationFrame(const Vector3Int& position, int32_t spriteID);
    // Widens the bounds to hold position; "OnTilemapChanged" 1 when they changed.
    void GrowBounds(const Vector3Int& position);

    // The first equal entry (whatever its count), else the highest free one, else a new one.
    template<class T> static uint32_t AcquireRefCounted(SharedArray<T>& array, const T& value);
    // kNone and indices past the array are ignored.
    template<class T> static void ReleaseRefCounted(SharedArray<T>& array, uint32_t index);

    // Forwarded to the attached grid; without one: a warning naming the call, nothing changed.
    void SetCellSize(const Vector3f& size);
    void SetCellGap(const Vector3f& gap);
    void SetCellLayout(int32_t layout);
    void SetCellSwizzle(int32_t swizzle);

    // Attachment to a grid, held by instance ID: a destroyed grid reads as none.
    Grid* GetGrid() const;
    void SetGrid(Grid* grid);

    const TileMap& GetTiles() const { return m_Tiles; }
    const AnimationMap& GetAnimatedTiles() const { return m_AnimatedTiles; }
    const SharedArray<PPtr<Object>>& GetTileAssetArray() const { return m_TileAssetArray; }
    const SharedArray<PPtr<Sprite>>& GetTileSpriteArray() const { return m_TileSpriteArray; }
    const SharedArray<Matrix4x4f>& GetTileMatrixArray() const { return m_TileMatrixArray; }
    const SharedArray<ColorRGBAf>& GetTileColorArray() const { return m_TileColorArray; }
    const SharedArray<PPtr<Sprite>>& GetAnimationFrameSprites() const { return m_AnimationFrameSprites; }
    const Vector3Int& GetOrigin() const { return m_Origin; }
    const Vector3Int& GetSize() const { return m_Size; }
    const Vector3f& GetTileAnchor() const { return m_TileAnchor; }
    float GetAnimationFrameRate() const { return m_AnimationFrameRate; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    // The tile's colour, or null for an empty cell or a tile without one.
    const ColorRGBAf* GetTileColor(const Vector3Int& position) const;

    Vector3f GetCellSize() const override;
    Vector3f GetCellGap() const override;
    int32_t GetCellLayout() const override;
    int32_t GetCellSwizzle() const override;
    Vector3f CellToLocal(const Vector3Int& cell) const override;
    Vector3Int LocalToCell(const Vector3f& localPosition) const override;
    Vector3f CellToLocalInterpolated(const Vector3f& cell) const override;
    Vector3f LocalToCellInterpolated(const Vector3f& localPosition) const override;
    Vector3f CellToWorld(const Vector3Int& cell) const override;
    Vector3Int WorldToCell(const Vector3f& worldPosition) const override;
    Vector3f LocalToWorld(const Vector3f& localPosition) const override;
    Vector3f WorldToLocal(const Vector3f& worldPosition) const override;
    AABB GetBoundsLocal(const Vector3Int& cell) const override;
    AABB GetBoundsLocal(const Vector3f& origin, const Vector3f& size) const override;
    int32_t GetCellShapeVertexCount() const override;
    const Vector3f* GetCellShapeVertices() const override;
    Vector3f GetLayoutCellCenter() const override;

protected:
    ~Tilemap() override;

private:
    friend struct TilemapTestAccess;

    // Each answers whether the tile map still exists after the receivers ran.
    bool SendTilemapChanged(int32_t mask);
    bool SendTileChange(const MessageIdentifier& message, const Vector3Int& position, int32_t mask);
    void DestroyTileObject(Tile& tile);
    Tile* FindTile(const Vector3Int& position);
    // Drops the tile's animation frame (flag 8) and the frame-sprite entry it counted in.
    void ReleaseAnimationFrame(Tile& tile);
    // Every tile drops its frame and the frame-sprite entries go: a load or a transfer that
    // clears the frame flags keeps no frame.
    void ForgetAnimationFrames();

    int32_t GetTileAssetID(const Tile& tile) const;
    // Runs one set's request collection and, when outermost, its flush.
    void RefreshForAssetChange(const Vector3Int& position, int32_t previousAssetID, int32_t assetID);
    void FlushPendingRefresh();

    // After a read: counts recomputed from the tiles; an index past its array empties the map.
    void RepairLoadedTiles();

    TileMap m_Tiles;
    AnimationMap m_AnimatedTiles;
    SharedArray<PPtr<Object>> m_TileAssetArray;
    SharedArray<PPtr<Sprite>> m_TileSpriteArray;
    SharedArray<Matrix4x4f> m_TileMatrixArray;
    SharedArray<ColorRGBAf> m_TileColorArray;
    float m_AnimationFrameRate;
    ColorRGBAf m_Color;
    Vector3Int m_Origin;
    Vector3Int m_Size;
    Vector3f m_TileAnchor;
    int32_t m_TileOrientation;
    Matrix4x4f m_TileOrientationMatrix;

    BehaviourListNode m_UpdateNode;
    CellSet m_PendingRefresh;
    SharedArray<PPtr<Sprite>> m_AnimationFrameSprites;
    dynamic_array<AnimationRegion> m_AnimationRegions;
    int32_t m_GridID;
    bool m_InstantiationPending;
    bool m_RefreshBatchActive;
};
