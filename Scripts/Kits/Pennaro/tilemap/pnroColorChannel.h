#pragma once
// The corner colours of a tile map: corner (x, y) is the lower-left corner of tile (x, y), so a
// map of w x h tiles has (w + 1) x (h + 1) corners. They are chunked like the tile layers, each
// chunk holding its (chunkWidth + 1) x (chunkHeight + 1) corners, so corners on a chunk border
// are stored in every chunk that shares them. A chunk holds no colours until its first write
// and gives them up again when they all equal the clear colour. Corners outside the chunk grid
// read as the clear colour and writes there do nothing. Colours are stored as bytes. Main thread.
#include "Scripts/Engine/Core/Color.h"

namespace Tarnix
{
class Image;
template<class T>
class List;
} // namespace Tarnix

namespace Pennaro
{
namespace TE = TrelmEngine;

class pnroColorChunk : public Tarnix::Object
{
    TARNIX_CLASS(pnroColorChunk, Tarnix::Object)
public:
    void Ctor();
    static pnroColorChunk* New();

    bool get_dirty() { return dirty; }
    void set_dirty(bool value) { dirty = value; }
    bool IsEmpty();

    bool dirty;
    Tarnix::List<TE::Color32>* colors;
};

class pnroColorChannel : public Tarnix::Object
{
    TARNIX_CLASS(pnroColorChannel, Tarnix::Object)
public:
    // White clear colour, no chunks, sizes 0; New also runs Create.
    void Ctor();
    static pnroColorChannel* New(int32_t width, int32_t height, int32_t chunkWidth, int32_t chunkHeight);
    // The grid's sizes; the chunk records come with the first write.
    void Create(int32_t width, int32_t height, int32_t chunkWidth, int32_t chunkHeight);

    bool IsEmpty();
    void CreateChunks();
    // Null without chunk records or outside the grid; PeekChunk leaves the colours unallocated.
    pnroColorChunk* PeekChunk(int32_t column, int32_t row);
    pnroColorChunk* GetChunk(int32_t column, int32_t row);
    void InitChunk(pnroColorChunk* chunk);
    // The chunk holding corner (x, y) (the right and top border corners fall into the last column
    // and row) and the corner's offset in it; null without chunks or outside the grid.
    pnroColorChunk* FindChunkAndCoordinate(int32_t x, int32_t y, int32_t& offset);
    TE::Color GetColor(int32_t x, int32_t y);
    // Into every chunk that holds the corner.
    void SetColor(int32_t x, int32_t y, TE::Color color);
    void ClearChunk(pnroColorChunk* chunk);
    // A new clear colour; every chunk gives its colours up.
    void Clear(TE::Color color);
    void OptimizeChunk(pnroColorChunk* chunk);
    void Optimize();
    void Delete();
    void ClearDirtyFlag();
    int32_t NumActiveChunks();

    TE::Color clearColor;
    Tarnix::List<pnroColorChunk*>* chunks;
    int32_t numColumns;
    int32_t numRows;
    int32_t chunkWidth;
    int32_t chunkHeight;

private:
    bool HoldsCorner(int32_t x, int32_t y);
    // Stores the colour at the corner's place in chunk (column, row) and marks it dirty.
    void StoreInChunk(int32_t column, int32_t row, int32_t x, int32_t y, TE::Color32 color);
};

void RegisterColorChannel(Tarnix::Image* game);
} // namespace Pennaro
