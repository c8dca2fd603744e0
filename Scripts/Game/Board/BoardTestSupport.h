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
class BottleGame;
class BoardSetup;
class CapsuleController;
class LevelHost;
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

// A capsule control that records each call as "<operation> <value> @<frame>" (frame: what the
// test sets); it moves nothing.
class ControlRecorder : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(ControlRecorder, TrelmEngine::MonoBehaviour)
public:
    bool Rotate(int32_t direction);
    bool MoveSideways(int32_t dx);
    bool MoveDown(int32_t dy);

    static inline std::vector<std::string> calls;
    static inline int frame = 0;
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

// A 1.0 s wait on frames of 0.04 s ends in the 25th frame after it began.
constexpr int kLevelClearedFrames = 25;

// The board scene's game: the level host, the monster set-up on the grid's object, the capsule
// controller and the game controller, started as the scene starts them.
class BoardGameFixture : public BoardFixture
{
protected:
    // The level host's start (mode, track level); then, with the configuration replaced when
    // monsters >= 0, the game, its capsules and the set-up started.
    void StartBoard(int32_t monsters = -1, int32_t freeRows = 7, int32_t level = 1);
    // The set-up, capsules and game added (started by the next frame).
    void Build();
    // The falling capsule replaced by one of the colours at (x, y) and (x + dx, y + dy), landed
    // where it is.
    void Land(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t firstColour, int32_t secondColour);
    // A piece in the game's bottle.
    Game::BottleCell* Put(int32_t x, int32_t y, int32_t colour, bool monster = false);
    int32_t Score();
    Game::BottleCell* At(int32_t x, int32_t y);
    int32_t Monsters();
    // A board of 0 monsters (the first capsule in), with one monster kept far from the play.
    void StartEmpty();
    // The game's objects destroyed and the score dropped, for another start.
    void TearDownBoard();

    Game::LevelHost* host = nullptr;
    Game::BoardSetup* setup = nullptr;
    Game::CapsuleController* capsules = nullptr;
    Game::BottleGame* game = nullptr;
    Game::BottleCell* keeper = nullptr;
};
} // namespace GameTest
