#pragma once
// BottleCell: one piece on the board, a capsule half or a monster, on its own game object. It
// knows its slot, its colour key (one of GameNames::kColourKeys, compared ordinally), the other
// half of its capsule (linked both ways; none for monsters and for a half whose partner went),
// the grid that places it and its look. The board's slots are the Bottle's; a piece moves only
// through its own cell setters. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorInt.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
class GridLayout;
class Transform;
} // namespace TrelmEngine

namespace Game
{
class PieceLookBase;

class BottleCell : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(BottleCell, TrelmEngine::MonoBehaviour)
public:
    using Vector3Int = TrelmEngine::Vector3Int;

    // Link direction codes handed to the look.
    static constexpr int32_t kSingle = 0;
    static constexpr int32_t kPartnerRight = 1;
    static constexpr int32_t kPartnerLeft = 2;
    static constexpr int32_t kPartnerBelow = 3;
    static constexpr int32_t kPartnerAbove = 4;
    static constexpr int32_t kMonster = 5;

    // Parents the piece under `parent` (world position kept), draws its colour, places it.
    void Init(Vector3Int cell, TrelmEngine::GridLayout* grid, TrelmEngine::Transform* parent, bool isMonster);
    // One of the three keys, drawn by the engine's generator in [0, 3).
    static Tarnix::String* RandomColour();
    // The three keys in table order (made once).
    static Tarnix::ArrayOf<Tarnix::String*>* ColourKeys();
    bool SameColour(BottleCell* other);
    // Sets x and y of the cell (z kept) and moves the transform to the grid's world point of it.
    void SetCell(int32_t x, int32_t y);
    void MoveTo(Vector3Int target) { SetCell(target.x, target.y); }
    void Shift(int32_t dx, int32_t dy) { SetCell(cell.x + dx, cell.y + dy); }
    void ShiftBy(Vector3Int offset) { Shift(offset.x, offset.y); }
    Vector3Int GetCell() { return cell; }

    bool get_IsMonster() { return isMonster; }
    bool get_CanFall() { return !isMonster; }
    BottleCell* get_Partner() { return partner; }
    // Stores this half's link only; the other half is untouched.
    void set_Partner(BottleCell* value);
    int32_t GetLinkDirection();
    // The look (found on first use) shown for the link direction and colour.
    void RefreshSprite();
    // Both halves become single pieces, each look refreshed.
    void Unlink();
    void Vanish() { Kill(false); }
    // Unlinks, spawns the colour's pop effect, reports a killed monster by game mode (not to
    // the online match when suppressOnlineReport) and destroys the game object. The slot in
    // the bottle is the caller's to empty.
    void Kill(bool suppressOnlineReport);

    Vector3Int cell;
    Tarnix::String* colourKey;
    BottleCell* partner;
    bool isMonster;
    TrelmEngine::GridLayout* grid;
    PieceLookBase* look;

    static inline Tarnix::ArrayOf<Tarnix::String*>* s_ColourKeys = nullptr;
};

void RegisterBottleCell(Tarnix::Image* game);
} // namespace Game
