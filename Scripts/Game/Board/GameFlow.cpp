/*
 * Takes a level from its configuration to a bottle filled with monsters, and carries the penalty
 * of an abandoned online match over to a later start. LevelHost::Start stores a config that the
 * placement routine fetches through LevelHost::GetInstance on its first step, so it has to be set
 * by then. BoardSetup starts that routine, which fills the bottle it was given and signals the end
 * through onReady. MatchQuitGuard stands apart: its two halves talk only through player
 * preferences, written on quitting and consumed in Start.
 */
#include "Scripts/Game/Board/GameFlow.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Events/TrelmEventBase.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Engine/Core/Random.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SceneManager.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Grid/GridLayout.h"
#include "Scripts/Game/Board/BoardLinks.h"
#include "Scripts/Game/Board/Bottle.h"
#include "Scripts/Game/Board/BottleCell.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/OnlineRoomState.h"
#include "Scripts/Game/Screens/LevelTable.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/DelayedTaskRoutines.h"
#include "Scripts/Game/Shell/SoundManager.h"

#include <algorithm>
#include <string>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
constexpr float kPlacementStep = 0.1f;
// At most this share of the band holds monsters.
constexpr float kBandShare = 0.9f;

Tarnix::String* Text(const std::string& text)
{
    return Tarnix::String::New(text.c_str());
}

// Appended: GCC 12 warns falsely (-Warray-bounds) on std::string(constant) + text.
std::string NoLevelConfigLine(const std::string& detail)
{
    std::string line = GameNames::kLogNoLevelConfig;
    line += detail;
    return line;
}

// Any mode other than 0 and 1 gets track2, so the caller has to rule out the online mode first, as
// LevelHost::Start does.
TrackProgress* TrackOfMode()
{
    AppData* data = AppData::get_Current();
    return GameMode::IsMode0() ? data->track0 : GameMode::IsMode1() ? data->track1 : data->track2;
}

// The monster placement, one monster a step 0.1 s apart.
class PlacementSteps : public TaskRoutine
{
    TARNIX_CLASS(PlacementSteps, TaskRoutine)
public:
    // The first call counts and places in one go, and each later call places one more. With 3
    // monsters, calls one to three each place one and the fourth raises onReady, a placement step
    // after the last monster. With none to place, the first call raises it at once.
    bool MoveNext()
    {
        // An owner destroyed in the middle of the placement ends it here, without onReady.
        if (state < 0 || !TE::Object::op_Implicit(owner))
            return Finish();
        Bottle* board = owner->bottle;
        if (state == 0)
        {
            state = 1;
            LevelHost* host = LevelHost::GetInstance();
            LevelConfig* config = host != nullptr ? host->config : nullptr;
            const int32_t width = board->get_Width();
            // Monsters fill the band from row 0 up: 6 free top rows leave 10 rows, 0 to 9. The
            // clamp keeps odd configurations within 0 to 16 rows.
            bandRows = std::clamp(BoardSetup::kBandRows - (config != nullptr ? config->freeTopRows : 0), 0, BoardSetup::kBandRows);
            // The free inside slots of the band, counted once, bound the count: every draw then
            // finds one.
            int32_t free = 0;
            for (int32_t x = 0; x < width; ++x)
                for (int32_t y = 0; y < bandRows; ++y)
                    free += board->IsInside(x, y) && board->GetCell(x, y) == nullptr ? 1 : 0;
            // The share is taken of the full 16 rows, not of bandRows. At width 10 it gives 144;
            // with 10 rows left at most 100 slots are free, so the free count is the tighter
            // bound.
            const int32_t cap = static_cast<int32_t>(float(width) * float(BoardSetup::kBandRows) * kBandShare);
            // Without a configuration the count is 0, so the bottle gets no monsters but onReady
            // still comes.
            remaining = std::min({config != nullptr ? config->monsterCount : 0, cap, free});
        }
        if (remaining > 0)
            return PlaceOne(board);
        owner->onReady->Invoke();
        return Finish();
    }

    bool PlaceOne(Bottle* board)
    {
        int32_t x = 0, y = 0;
        // Draws again until it hits an empty inside slot. The free slots are not recounted between
        // steps, so nothing else may fill the band while the placement runs. With bandRows 0 the
        // free count is 0 as well and this loop is not reached.
        do
        {
            x = TE::Random::Range(0, board->get_Width());
            y = TE::Random::Range(0, bandRows);
        } while (!board->IsInside(x, y) || board->GetCell(x, y) != nullptr);
        TE::GameObject* made = TE::Object::Instantiate(owner->piecePrefab);
        BottleCell* monster = made->GetComponent<BottleCell>();
        if (monster == nullptr)
        {
            TE::Debug::LogError(Text(GameNames::kLogPrefabWithoutCell + Tarnix::Utf8Of(owner->piecePrefab->GetName())));
            TE::Object::Destroy(made);
            return Finish();
        }
        monster->Init(TE::Vector3Int{x, y, 0}, owner->grid, owner->grid->GetTransform(), true);
        monster->RefreshSprite();
        board->TryPlace(x, y, monster);
        --remaining;
        return WaitSeconds(kPlacementStep);
    }

    BoardSetup* owner;
    int32_t remaining;
    int32_t bandRows;
};
} // namespace

// Counts below 5 share the last return with those above 41: 4 and 42 both give 4.
int32_t LevelHost::OnlineFreeRows(int32_t monsters)
{
    if (monsters >= 5 && monsters <= 28)
        return 6;
    if (monsters >= 29 && monsters <= 41)
        return 5;
    return 4;
}

void LevelHost::Start()
{
    Collector::StoreReference(&cachedTransform, GetTransform());
    PlayState::state = PlayState::kPlaying;
    if (GameMode::IsMode0() || GameMode::IsMode1() || GameMode::IsMode2())
    {
        const int32_t level = TrackOfMode()->level;
        Collector::StoreReference(&config, LevelTable::Find(level));
        if (config == nullptr)
            TE::Debug::LogError(Text(NoLevelConfigLine(" (level " + std::to_string(level) + ")")));
    }
    else if (GameMode::IsMode3())
    {
        // The key comes from the server and the other player: -1 when it holds no usable count.
        const int32_t monsters = OnlineRoomState::GetMonsterCount();
        // Nothing is stored in config here, and the negative count never reaches OnlineFreeRows.
        if (monsters < 0)
            TE::Debug::LogError(Text(NoLevelConfigLine(" (the room key holds no monster count)")));
        else
        {
            const int32_t freeRows = OnlineFreeRows(monsters);
            TE::Debug::Log(Text(GameNames::kLogOnlineMonsters + std::to_string(monsters) + ", free top rows " + std::to_string(freeRows)));
            // An online board has no table row, so its configuration is made here with level 0.
            // For 30 monsters it holds 5 free rows, which leaves the placement rows 0 to 10.
            Collector::StoreReference(&config, LevelConfig::New(0, monsters, freeRows));
        }
    }
    else
        TE::Debug::LogError(Text(NoLevelConfigLine(" (mode " + std::to_string(GameMode::mode) + ")")));
    // Reached from every branch, so a board without a configuration still gets its theme and
    // banner.
    SoundShortcuts::PlayTheme();
    LinkUpdateBanner();
}

// The placement invokes onReady without a null test, so the event has to exist from construction.
void BoardSetup::Ctor()
{
    Collector::StoreReference(&onReady, TE::Events::TrelmEvent<>::New());
}

void BoardSetup::SetBoard(Bottle* board, TE::GridLayout* layout)
{
    Collector::StoreReference(&bottle, board);
    Collector::StoreReference(&grid, layout);
}

// SetBoard has to come first, because the routine reads bottle and grid from this object as it
// runs.
void BoardSetup::Begin(int32_t level)
{
    StartCoroutine(PlaceMonsters(level));
}

// Only creates the routine and ties it to this object; counting and placing wait until it is
// stepped.
Tarnix::IEnumerator* BoardSetup::PlaceMonsters(int32_t)
{
    auto* routine = static_cast<PlacementSteps*>(PlacementSteps::StaticClass()->NewObject());
    Collector::StoreReference(&routine->owner, this);
    return routine->AsEnumerator();
}

void MatchQuitGuard::Start()
{
    Tarnix::String* pendingKey = Text(GameNames::kPrefPendingPenalty);
    if (TE::PlayerPrefs::GetInt(pendingKey, 0) != 1)
        return;
    const int32_t stake = TE::PlayerPrefs::GetInt(Text(GameNames::kPrefPendingStake), -1);
    // Stakes 0, 1 and 2 cost 1, 2 and 3 points. A missing stake reads as -1 and, like any value
    // out of range, costs no points, though the loss is still recorded.
    const int32_t penalty = stake >= 0 && stake <= 2 ? -(stake + 1) : 0;
    TE::Debug::Log(Text(GameNames::kLogPenaltyApplied + std::to_string(penalty)));
    auto* delta = NewRecord<OnlineStats>();
    delta->losses = 1;
    delta->matchPoints = penalty;
    AppData::AddOnlineResult(delta);
    // Clearing the flag is what keeps the next Start from charging the same match again.
    TE::PlayerPrefs::SetInt(pendingKey, 0);
}

void MatchQuitGuard::OnQuit()
{
    if (!GameMode::IsMode3() || PlayState::state != PlayState::kPlaying)
        return;
    // The play state alone does not tell where the player is, so a quit from another scene is left
    // out by name.
    if (Tarnix::Utf8Of(TE::SceneManagement::SceneManager::GetActiveScene().GetName()) != GameNames::kSceneBoard)
        return;
    // The stake goes in before the flag, since Start looks at the stake only once the flag is 1.
    TE::PlayerPrefs::SetInt(Text(GameNames::kPrefPendingStake), OnlineRoomState::GetStakeLevel());
    TE::PlayerPrefs::SetInt(Text(GameNames::kPrefPendingPenalty), 1);
}

void RegisterGameFlow(Tarnix::Image* game)
{
    using Tarnix::ClassBuilder;
    namespace MethodAttributes = Tarnix::MethodAttributes;
    using GameNames::kNamespace;
    // For fields filled in by code while running, which are kept out of serialization; onReady and
    // piecePrefab are registered without it.
    constexpr uint16_t kRunTime = Tarnix::FieldAttributes::Private | Tarnix::FieldAttributes::NotSerialized;
    ClassBuilder<LevelHost> host(game, kNamespace, "LevelHost");
    host.Field("config", &LevelHost::config, kRunTime).Method("Start", &LevelHost::Start, MethodAttributes::Private);
    RegisterSingletonStatics<LevelHost>(host);
    ClassBuilder<BoardSetup>(game, kNamespace, "BoardSetup")
        .Field("onReady", &BoardSetup::onReady)
        .Field("piecePrefab", &BoardSetup::piecePrefab)
        .Field("bottle", &BoardSetup::bottle, kRunTime)
        .Field("grid", &BoardSetup::grid, kRunTime)
        .Constructor<&BoardSetup::Ctor>()
        .Method("SetBoard", &BoardSetup::SetBoard)
        .Method("Begin", &BoardSetup::Begin)
        .Method("PlaceMonsters", &BoardSetup::PlaceMonsters);
    ClassBuilder<PlacementSteps>(game, kNamespace, "PlacementSteps", Tarnix::TypeAttributes::NotPublic)
        .Field("owner", &PlacementSteps::owner, Tarnix::FieldAttributes::Private)
        .Field("remaining", &PlacementSteps::remaining, Tarnix::FieldAttributes::Private)
        .Field("bandRows", &PlacementSteps::bandRows, Tarnix::FieldAttributes::Private)
        .Interface<Tarnix::IEnumerator>()
        .Method("MoveNext", &PlacementSteps::MoveNext);
    // OnQuit is registered under the message's name, OnApplicationQuit, so that string must stay
    // even if the C++ method is renamed.
    ClassBuilder<MatchQuitGuard>(game, kNamespace, "MatchQuitGuard")
        .Method("Start", &MatchQuitGuard::Start, MethodAttributes::Private)
        .Method("OnApplicationQuit", &MatchQuitGuard::OnQuit, MethodAttributes::Private);
}
} // namespace Game
