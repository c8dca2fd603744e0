#pragma once
// The board's tests: the saved-progress fixture (a preference store of its own, a loaded root)
// with a board scene made in code on the scripted clock (frames of 0.04 s, so no wait of the
// board ends on a frame boundary): a grid of 0.84 cells, a piece prefab with a BottleCell and
// a recording look, the effects pool with the three pop effects, the sounds pool, a sound
// manager, the generator seeded, a 10 x 22 bottle, and recording board links (each entry
// writes "<entry> @<frame>" to `linked`).
#include "Scripts/Engine/Core/VectorInt.h"
#include "Scripts/Game/Board/PieceLookBase.h"
#include "Scripts/Game/Shell/SaveTestSupport.h"

#include <string>
#include <vector>

namespace TrelmEngine
{
class GridLayout;
}

namespace Pooling
{
class SpawnPool;
}

namespace Game
{
class Bottle;
class BottleCell;
} // namespace Game

namespace GameTest
{
// A look that remembers what it was last told and how often.
class RecordingLook : public Game::PieceLookBase
{
    TARNIX_CLASS(RecordingLook, Game::PieceLookBase)
public:
    void SetLook(int32_t code, Tarnix::String* colourKey) override;

    int32_t lastCode;
    Tarnix::String* lastKey;
    int32_t calls;
};

// Records the capsule events it hears: "<code>" each, and the first half's cell.
class CapsuleRecorder : public Tarnix::Object
{
    TARNIX_CLASS(CapsuleRecorder, Tarnix::Object)
public:
    static CapsuleRecorder* New();
    void OnCapsule(int32_t code, Game::BottleCell* first, Game::BottleCell* second);

    static inline std::vector<int32_t> codes;
};

void RegisterBoardTestScripts(Tarnix::Image* game);

class BoardFixture : public SaveFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A piece of the prefab at the cell with colour index 0..2, placed in the bottle (unless
    // place is false).
    Game::BottleCell* Piece(int32_t x, int32_t y, int32_t colour, bool monster = false, bool place = true);
    // A linked pair: first at (x, y), second at (x + dx, y + dy).
    Game::BottleCell* Pair(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t firstColour, int32_t secondColour, bool place = true);
    static RecordingLook* LookOf(Game::BottleCell* piece);
    static std::string Key(int32_t colour);
    // The colour index of the piece (-1 for an unknown key).
    static int32_t ColourOf(Game::BottleCell* piece);
    // The pop effects spawned so far (active instances in the effects pool).
    int32_t ActivePops();
    std::vector<std::string> TakeLinked();
    // Frames counted in `frame`, which the recording links stamp.
    void Tick(int count = 1);

    int frame = 0;
    TE::GameObject* gridObject = nullptr;
    TE::GridLayout* grid = nullptr;
    TE::GameObject* piecePrefab = nullptr;
    Pooling::SpawnPool* effects = nullptr;
    Game::Bottle* bottle = nullptr;
    std::vector<std::string> linked;
};
} // namespace GameTest
