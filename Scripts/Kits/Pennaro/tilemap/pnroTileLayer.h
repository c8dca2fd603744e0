#pragma once
// Tile layers: the raw tile value (sprite id in bits 0-23, flags in 24-31, -1 for an empty cell),
// a layer's cells split into a grid of equally sized chunks, and the chunk record that also
// holds the chunk's scene object, meshes and colliders once a build made them. A chunk holds no
// tile storage until its first write. Cells outside the layer read as empty (flags 0) and writes
// there do nothing: game code probes the edges. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
template<class T>
class List;
} // namespace Tarnix

namespace TrelmEngine
{
class EdgeCollider2D;
class Mesh;
} // namespace TrelmEngine

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroTileMap;

enum class pnroTileFlags : int32_t
{
    FlipX = 0x01000000,
    FlipY = 0x02000000,
    Rotate90 = 0x04000000,
};
TARNIX_ENUM(pnroTileFlags)

inline constexpr int32_t kEmptyTile = -1;
inline constexpr int32_t kTileIdMask = 0x00FFFFFF;
inline constexpr int32_t kTileFlagMask = static_cast<int32_t>(0xFF000000u);

using TileIdList = Tarnix::List<int32_t>;

class pnroTileChunk : public Tarnix::Object
{
    TARNIX_CLASS(pnroTileChunk, Tarnix::Object)
public:
    void Ctor();
    static pnroTileChunk* New();

    bool get_dirty() { return dirty; }
    void set_dirty(bool value) { dirty = value; }
    // No tile storage (null counts as none).
    bool IsEmpty();
    bool HasGameData();
    // The render mesh through the map's disposal hook, the object, then the collider data.
    void DestroyGameData(pnroTileMap* map);
    void DestroyColliderData(pnroTileMap* map);

    bool dirty;
    TileIdList* tileIds;
    TE::GameObject* chunkObject;
    TE::Mesh* renderMesh;
    // The 3-D collider, held as its component: the script API has no 3-D physics classes.
    TE::Component* meshCollider;
    TE::Mesh* colliderMesh;
    Tarnix::List<TE::EdgeCollider2D*>* edgeColliders;
};

class pnroTileChannel : public Tarnix::Object
{
    TARNIX_CLASS(pnroTileChannel, Tarnix::Object)
public:
    void Ctor();

    Tarnix::List<pnroTileChunk*>* chunks;
};

class pnroTileLayer : public Tarnix::Object
{
    TARNIX_CLASS(pnroTileLayer, Tarnix::Object)
public:
    // An empty channel; New also runs Init.
    void Ctor();
    static pnroTileLayer* New(int32_t hash, int32_t width, int32_t height, int32_t chunkWidth, int32_t chunkHeight);
    // Column and row counts by ceiling division, and that many new chunk records.
    void Init(int32_t hash, int32_t width, int32_t height, int32_t chunkWidth, int32_t chunkHeight);

    // The raw value's sprite id (-1 for -1) and flag tests and edits; -1 stays -1.
    static int32_t TileIdOf(int32_t raw);
    static bool IsRawTileFlagSet(int32_t raw, pnroTileFlags flag);
    static void SetRawTileFlag(int32_t& raw, pnroTileFlags flag, bool on);
    static void ToggleRawTileFlag(int32_t& raw, pnroTileFlags flag);

    // No chunk records at all (zero columns or rows).
    bool IsEmpty();
    pnroTileChunk* GetChunk(int32_t column, int32_t row);
    TileIdList* GetChunkTileIds(int32_t column, int32_t row);
    // The chunk of cell (x, y) and the cell's offset in it; null outside the layer.
    pnroTileChunk* FindChunkAndCoordinate(int32_t x, int32_t y, int32_t& offset);
    // False (raw untouched) outside the layer or in a chunk without tiles.
    bool GetRawTileValue(int32_t x, int32_t y, int32_t& raw);
    int32_t GetTile(int32_t x, int32_t y);
    int32_t GetTileFlags(int32_t x, int32_t y);
    int32_t GetRawTile(int32_t x, int32_t y);
    void SetRawTile(int32_t x, int32_t y, int32_t raw);
    // Keeps the cell's flags when it holds a tile; -1 empties it.
    void SetTile(int32_t x, int32_t y, int32_t id);
    // Only on a cell holding a tile: no storage is made for it.
    void SetTileFlags(int32_t x, int32_t y, int32_t flags);
    void ClearTile(int32_t x, int32_t y);
    void InitChunk(pnroTileChunk* chunk);
    // A chunk whose cells are all empty gives its storage up.
    void OptimizeChunk(pnroTileChunk* chunk);
    void Optimize();
    void OptimizeIncremental();
    void ClearDirtyFlag();
    int32_t NumActiveChunks();
    void DestroyGameData(pnroTileMap* map);

    int32_t hash;
    pnroTileChannel* channel;
    int32_t width;
    int32_t height;
    int32_t numColumns;
    int32_t numRows;
    int32_t chunkWidth;
    int32_t chunkHeight;
    TE::GameObject* layerObject;

private:
    bool Contains(int32_t x, int32_t y);
};

// A list of sprite ids that no run-time operation reads.
class pnroTileIdList : public Tarnix::Object
{
    TARNIX_CLASS(pnroTileIdList, Tarnix::Object)
public:
    void Ctor();

    TileIdList* ids;
};

// The records first; their operations that take the map once the map is registered.
void RegisterTileLayer(Tarnix::Image* game);
void RegisterTileLayerMapMethods(Tarnix::Image* game);
} // namespace Pennaro
