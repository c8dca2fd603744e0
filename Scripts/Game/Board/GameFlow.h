#pragma once
// The flow of a level around the game controller: LevelHost picks the level configuration of
// the board scene (the level table's row of the track's level, or the online room's monsters
// with their free rows); BoardSetup places the monsters one per 0.1 s in the band of 16 rows
// and then raises onReady; MatchQuitGuard charges a stake's penalty once for an online match
// the player left. Main thread.
#include "Scripts/Game/Shell/Singletons.h"

namespace Tarnix
{
class IEnumerator;
}

namespace TrelmEngine
{
class GridLayout;
namespace Events
{
template<class... T>
class TrelmEvent;
}
} // namespace TrelmEngine

namespace Game
{
class Bottle;
class LevelConfig;

class LevelHost : public Singleton<LevelHost>
{
    TARNIX_CLASS(LevelHost, Singleton<LevelHost>)
public:
    // Playing; the configuration of the mode (none, one error, for a track level without a
    // row or a room key without a usable monster count); the theme and the banner.
    void Start() override;
    // Free top rows of an online board: 6 for 5 to 28 monsters, 5 for 29 to 41, else 4.
    static int32_t OnlineFreeRows(int32_t monsters);

    LevelConfig* config;
};

class BoardSetup : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(BoardSetup, TrelmEngine::MonoBehaviour)
public:
    static constexpr int32_t kBandRows = 16;

    void Ctor();
    void SetBoard(Bottle* board, TrelmEngine::GridLayout* layout);
    void Begin(int32_t level);
    // The placement: min(monsters, 90 % of the band, the band's free inside slots counted
    // once) monsters, then onReady. A prefab without a BottleCell ends it with one error and
    // no onReady.
    Tarnix::IEnumerator* PlaceMonsters(int32_t level);

    TrelmEngine::Events::TrelmEvent<>* onReady;
    TrelmEngine::GameObject* piecePrefab;
    Bottle* bottle;
    TrelmEngine::GridLayout* grid;
};

class MatchQuitGuard : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(MatchQuitGuard, TrelmEngine::MonoBehaviour)
public:
    // A pending penalty applied once: 0 wins, 1 loss, -(stake + 1) points.
    void Start();
    // The application-quit message: leaving a running online match in the board scene stores
    // its stake and the pending flag.
    void OnQuit();
};

void RegisterGameFlow(Tarnix::Image* game);
} // namespace Game
