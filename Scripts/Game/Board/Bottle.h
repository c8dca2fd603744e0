#pragma once
// Bottle: the board's slots, a bottle-shaped grid: `width` columns by `height` rows (y from 0
// at the bottom), the top `neckHeight` rows only `neckWidth` columns wide from `neckX`. Each slot
// holds at most one piece. The slots are one array, column-major (x * height + y). A slot that
// is not inside holds nothing: reads answer null, writes change nothing. Owned by the game
// controller. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/VectorInt.h"

namespace Tarnix
{
class Image;
template<class T>
class ArrayOf;
template<class T>
class List;
} // namespace Tarnix

namespace Game
{
class BottleCell;

class Bottle : public Tarnix::Object
{
    TARNIX_CLASS(Bottle, Tarnix::Object)
public:
    using Vector3Int = TrelmEngine::Vector3Int;

    static Bottle* New();
    // Stores the sizes and allocates empty slots. Refuses (one error, false, nothing
    // allocated) a width or height below 1, a neck narrower than 1 or wider than the board, a
    // neck height below 0 or of the whole height, and more than GameNames::kMaxBoardSlots slots.
    bool Setup(int32_t width, int32_t height, int32_t neckWidth, int32_t neckHeight);
    int32_t get_Width() { return width; }
    int32_t get_Height() { return height; }
    bool IsInside(int32_t x, int32_t y);
    bool IsInsideCell(Vector3Int cell) { return IsInside(cell.x, cell.y); }
    BottleCell* GetCell(int32_t x, int32_t y);
    BottleCell* GetCellAt(Vector3Int cell) { return GetCell(cell.x, cell.y); }
    // Stores the piece when the slot is inside and empty; the piece's own cell is not changed.
    bool TryPlace(int32_t x, int32_t y, BottleCell* piece);
    // The slot's piece, the slot emptied; null when there is none.
    BottleCell* RemoveCell(int32_t x, int32_t y);
    // One gravity pass: each unsupported single, and each pair with both halves unsupported,
    // one row down. True when anything moved.
    bool ApplyGravity();
    // The piece at (x, y), then its column run and its row run of the same colour when each
    // holds three more; empty for an empty slot. The list is reused by the next call.
    Tarnix::List<BottleCell*>* FindLinesAt(int32_t x, int32_t y);

    Tarnix::ArrayOf<BottleCell*>* cells;
    int32_t width;
    int32_t height;
    int32_t neckHeight;
    int32_t neckWidth;
    int32_t neckX;
    Tarnix::List<BottleCell*>* scratch;
    Tarnix::List<BottleCell*>* matches;

private:
    BottleCell*& Slot(int32_t x, int32_t y);
    void Put(int32_t x, int32_t y, BottleCell* piece);
    // Adds the same-coloured run from (x, y) + step onward to scratch.
    void CollectRun(BottleCell* from, int32_t x, int32_t y, int32_t dx, int32_t dy);
    Tarnix::List<BottleCell*>* Scratch();
};

void RegisterBottle(Tarnix::Image* game);
} // namespace Game
