// Leaderboards and scores: score reports, the top score, the leaderboard requests behind script
// GcLeaderboards and the leaderboard view.
#include "Modules/GameCenter/GameCenterScriptingClasses.h"
#include "PlatformDependent/iPhonePlayer/GameCenterBackEnd.h"

#include "Platform/Foundation/NSError.h"
#include "Platform/GameKit/GKGameCenterViewController.h"
#include "Platform/GameKit/GKLeaderboard.h"
#include "Platform/GameKit/GKPlayer.h"
#include "Platform/GameKit/GKScore.h"
#include "PlatformDependent/iPhonePlayer/GameCenterDelivery.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/ScriptingBackend/ScriptCallArguments.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace GameCenter
{
namespace
{
// The script record GcScoreData.
struct ScoreRecord
{
    // Field order and sizes must match the script struct, because script array elements are
    // written through this type.
    ScriptingStringPtr leaderboardID;
    int32_t valueLow;
    int32_t valueHigh;
    int32_t date;
    ScriptingStringPtr formattedValue;
    ScriptingStringPtr playerID;
    int32_t rank;
};
// With 8-byte references, date ends at 20 and is padded to 24, the two strings end at 40, and rank
// ends at 44, padded to 48. A changed field that breaks this size stops the build.
static_assert(sizeof(ScoreRecord) == 48);

// Counts the leaderboard records that exist, raised by their constructor and lowered by their
// destructor.
std::atomic<int> s_LiveRequests{0};

// FillScoreData. The record may sit in a script array: references are stored through the barrier.
void FillScoreData(GKScore* score, ScoreRecord* record)
{
    // Going through unsigned keeps the bits while the score is split in two halves. 5000000000
    // gives valueHigh 1 and valueLow 705032704; -1 gives -1 in both.
    const uint64_t value = static_cast<uint64_t>(score->value());
    StoreScriptString(&record->leaderboardID, Scripting::NewString(score->leaderboardIdentifier().c_str()));
    record->valueLow = static_cast<int32_t>(static_cast<uint32_t>(value));
    record->valueHigh = static_cast<int32_t>(static_cast<uint32_t>(value >> 32));
    // The cast drops any fraction of a second.
    record->date = static_cast<int32_t>(score->date());
    StoreScriptString(&record->formattedValue, Scripting::NewString(score->formattedValue().c_str()));
    // A score without a player ID gets a null string instead of an empty one.
    StoreScriptString(&record->playerID, score->playerID().empty() ? nullptr : Scripting::NewString(score->playerID().c_str()));
    record->rank = static_cast<int32_t>(score->rank());
}
} // namespace

// The native record behind one script GcLeaderboard. Counted: the script's reference (until
// its dispose) and one per load in flight (until the load's answer was delivered), so a dispose
// during a load frees it after the answer. While a load is in flight the script leaderboard is
// pinned, so the answer's calls on it always find it.
class GcLeaderboardRecord
{
public:
    GcLeaderboardRecord() { ++s_LiveRequests; }
    ~GcLeaderboardRecord()
    {
        if (m_Leaderboard != nullptr)
            m_Leaderboard->release();
        m_ScriptLeaderboard.ReleaseAndClear();
        --s_LiveRequests;
    }

    // Main thread.
    void BeginLoad(ScriptingObjectPtr scriptLeaderboard)
    {
        // The count starts at 1 for the script, so a load makes it 2. A dispose during the load
        // brings it to 1, and EndLoad then brings it to 0 and frees the record.
        ++m_References;
        // Only the first of overlapping loads takes the strong handle; later ones share it, and
        // the last EndLoad lets it go.
        if (m_LoadsInFlight++ == 0)
            m_ScriptLeaderboard.AcquireStrong(scriptLeaderboard);
    }
    void EndLoad()
    {
        if (--m_LoadsInFlight == 0)
            m_ScriptLeaderboard.ReleaseAndClear();
        // This must come last, because it may delete the record.
        Release();
    }
    void Release()
    {
        if (--m_References == 0)
            delete this;
    }
    ScriptingObjectPtr GetScriptLeaderboard() const { return m_ScriptLeaderboard.GetTarget(); }

    void SetLeaderboard(GKLeaderboard* leaderboard)
    {
        // Retaining the new object before releasing the old one keeps it alive even when both are
        // the same.
        leaderboard->retain();
        // Pairs with the lock in IsLoading, so a reader never uses a leaderboard that is being
        // swapped out and released.
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Leaderboard != nullptr)
            m_Leaderboard->release();
        m_Leaderboard = leaderboard;
    }
    bool IsLoading() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Leaderboard != nullptr && m_Leaderboard->isLoading();
    }

private:
    mutable std::mutex m_Lock;
    GKLeaderboard* m_Leaderboard = nullptr;
    ScriptingGCHandle m_ScriptLeaderboard;
    int m_References = 1;
    int m_LoadsInFlight = 0;
};

namespace
{
// Decides how a load answers: kSimple hands the callback and the score array to one static method
// at once, while kLeaderboard fills the script leaderboard through its setters and then queues a
// success flag.
enum class LoadKind
{
    kSimple,
    kLeaderboard
};

// LoadLeaderboardScores: request is the record of a leaderboard load (its load counted), null
// for a simple load.
void LoadLeaderboardScores(GKLeaderboard* leaderboard, GcLeaderboardRecord* request, LoadKind kind, CallbackPin pin)
{
    // Captured by the handler below, this reference keeps the leaderboard alive after the caller
    // has released its own.
    NSStrong<GKLeaderboard> board(leaderboard);
    leaderboard->loadScoresWithCompletionHandler([board, request, kind, pin](const std::vector<GKScore*>& loaded, NSError* error) {
        // The step may run after this handler has returned, so the scores are retained and the
        // error is turned into a string here; the raw pointers don't go into the step.
        std::vector<NSStrong<GKScore>> scores;
        for (GKScore* score : loaded)
            scores.emplace_back(score);
        const std::optional<std::string> failure = error != nullptr ? std::optional<std::string>(error->localizedDescription()) : std::nullopt;
        RunGameCenterStep([board, request, kind, pin, scores, failure] {
            // Gives back the load taken by BeginLoad. Each path of a leaderboard load must reach
            // it once: directly when the class is missing, otherwise as the follow-up of the
            // queued answer. For a simple load it does nothing.
            auto endLoad = [request] {
                if (request != nullptr)
                    request->EndLoad();
            };
            ScriptingClassPtr recordClass = GameCenterScriptClass(GameCenterScriptingClassSlot::kGcScoreData);
            if (recordClass == nullptr)
            {
                endLoad();
                return;
            }
            const int32_t count = static_cast<int32_t>(scores.size());
            // Created before the failure check, so that a failed simple load still passes an array
            // to its callback method.
            ScriptingArrayPtr records = Scripting::NewArray(recordClass, sizeof(ScoreRecord), count);
            if (failure)
            {
                printf_console("Failed to load scores %s\n", failure->c_str());
                if (kind == LoadKind::kSimple)
                    InvokeGameCenterPlatform("ScoreLoaderCallbackWrapper", pin->Get(), records);
                else
                    QueueGameCenterCallback("LeaderboardCallbackWrapper", pin, 0, endLoad);
                return;
            }
            for (int32_t i = 0; i < count; ++i)
            {
                GKScore* score = scores[static_cast<size_t>(i)].get();
                printf_console("Nr %d: %s - %s - %.0f\n", i, score->playerID().c_str(), score->formattedValue().c_str(), score->date());
                FillScoreData(score, static_cast<ScoreRecord*>(Scripting::GetArrayElementAddress(records, i, sizeof(ScoreRecord))));
            }
            if (kind == LoadKind::kSimple)
            {
                InvokeGameCenterPlatform("ScoreLoaderCallbackWrapper", pin->Get(), records);
                return;
            }
            // The script leaderboard is still pinned here, because EndLoad runs only after the
            // answer. Only leaderboard loads get this far, and they come with a request.
            ScriptingObjectPtr target = request->GetScriptLeaderboard();
            {
                // The setters run now and the answer is queued afterwards, so the script callback
                // finds the scores, range and title already in place.
                ScriptCallArguments arguments;
                arguments.AddArray(records);
                InvokeScriptMethod(target, "SetScores", arguments);
            }
            // When GameKit has no score for the local player, SetLocalScore is skipped. The record
            // lives on the stack and has to stay in scope until the call is over.
            if (GKScore* local = board->localPlayerScore())
            {
                ScoreRecord record{};
                FillScoreData(local, &record);
                ScriptCallArguments arguments;
                arguments.AddStruct(&record);
                InvokeScriptMethod(target, "SetLocalScore", arguments);
            }
            {
                ScriptCallArguments arguments;
                arguments.AddInt(static_cast<int32_t>(board->maxRange()));
                InvokeScriptMethod(target, "SetMaxRange", arguments);
            }
            {
                ScriptCallArguments arguments;
                arguments.AddString(board->title().c_str());
                InvokeScriptMethod(target, "SetTitle", arguments);
            }
            // One means success. endLoad travels with the answer, so the request and its pin last
            // until the callback has been called.
            QueueGameCenterCallback("LeaderboardCallbackWrapper", pin, 1, endLoad);
        });
    });
}

// The leaderboard view's delegate (LeaderboardWrapper): one while the view is up.
class LeaderboardWrapper : public GKGameCenterControllerDelegate
{
public:
    // Owns the wrapper while the view is up. It is empty before the first view and again once a
    // view has finished.
    static std::unique_ptr<LeaderboardWrapper>& Current()
    {
        static std::unique_ptr<LeaderboardWrapper> s_Current;
        return s_Current;
    }

    // performCreateLeaderboard:withCallback:
    static void performCreateLeaderboard(ScriptingArrayPtr playerIDs, std::function<void(GKLeaderboard*)> callback)
    {
        // Without player IDs the callback runs before this function returns. With them it runs
        // later, in a main-thread step, so the caller must be ready for both orders.
        if (playerIDs == nullptr)
        {
            GKLeaderboard* leaderboard = GKLeaderboard::init();
            callback(leaderboard);
            // The callback only borrows the leaderboard. To keep it longer it must retain it, as
            // SetLeaderboard and the score load do.
            leaderboard->release();
            return;
        }
        // The IDs are converted before the request starts, so the script array isn't needed once
        // GameKit answers.
        GKPlayer::loadPlayersForIdentifiers(ManagedStringArrayToNSArray(playerIDs), [callback](const std::vector<GKPlayer*>& loaded, NSError* error) {
            std::vector<NSStrong<GKPlayer>> players;
            for (GKPlayer* player : loaded)
                players.emplace_back(player);
            const std::optional<std::string> failure = error != nullptr ? std::optional<std::string>(error->localizedDescription()) : std::nullopt;
            RunGameCenterStep([callback, players, failure] {
                GKLeaderboard* leaderboard = nullptr;
                // If the players can't be loaded, a leaderboard without a player list takes their
                // place. The callback always gets an object and the score load still goes ahead.
                if (failure)
                {
                    printf_console("Failed to init leaderboard with player ids %s\n", failure->c_str());
                    leaderboard = GKLeaderboard::init();
                }
                else
                {
                    std::vector<GKPlayer*> list;
                    for (const NSStrong<GKPlayer>& player : players)
                        list.push_back(player.get());
                    leaderboard = GKLeaderboard::initWithPlayers(list);
                }
                callback(leaderboard);
                leaderboard->release();
            });
        });
    }

    void showLeaderboardUI(const std::optional<std::string>& identifier, long timeScope)
    {
        m_LeaderboardController = new GKGameCenterViewController();
        m_LeaderboardController->setGameCenterDelegate(this);
        m_LeaderboardController->setViewState(GKGameCenterViewControllerState::Leaderboards);
        // Without an identifier the view keeps its own choice of leaderboard and the time scope
        // isn't applied. An empty string still counts as an identifier.
        if (identifier)
        {
            // SetViewControllerLeaderboard: the newer name when the view knows it.
            if (m_LeaderboardController->respondsToSelector("leaderboardIdentifier"))
                m_LeaderboardController->setLeaderboardIdentifier(*identifier);
            else
                m_LeaderboardController->setLeaderboardCategory(*identifier);
            m_LeaderboardController->setLeaderboardTimeScope(static_cast<GKLeaderboardTimeScope>(timeScope));
        }
        PresentGameCenterView(m_LeaderboardController);
    }

    void gameCenterViewControllerDidFinish(GKGameCenterViewController* controller) override
    {
        // Moving the wrapper out empties Current, so the next ShowView makes a new one, while self
        // keeps this object alive until the function ends.
        std::unique_ptr<LeaderboardWrapper> self = std::move(Current());
        // The wrapper dies when this function returns, so the controller must let go of its
        // delegate first.
        controller->setGameCenterDelegate(nullptr);
        DismissGameCenterView(controller);
    }

    ~LeaderboardWrapper() override
    {
        if (m_LeaderboardController != nullptr)
            m_LeaderboardController->release();
    }

private:
    GKGameCenterViewController* m_LeaderboardController = nullptr;
};

void ShowView(const std::optional<std::string>& identifier, long timeScope)
{
    if (!HasGKGameCenterViewController())
        return;
    // Taken by reference, so that a newly made wrapper is stored in Current and outlives this
    // call.
    std::unique_ptr<LeaderboardWrapper>& current = LeaderboardWrapper::Current();
    if (current == nullptr)
        current = std::make_unique<LeaderboardWrapper>();
    current->showLeaderboardUI(identifier, timeScope);
}
} // namespace

namespace GcScore
{
void ReportScore(int64_t score, const char* leaderboard, ScriptingObjectPtr callback)
{
    if (!HasGKScore())
        return;
    GKScore* report = GKScore::initWithLeaderboardIdentifier(leaderboard != nullptr ? leaderboard : "");
    report->setValue(score);
    CallbackPin pin = PinCallback(callback);
    // The handler may run on GameKit's thread. It only queues the answer, 1 for success and 0 for
    // an error, so it needs no main-thread step. The pin it captures keeps the script callback
    // alive until then.
    GKScore::reportScores({report}, [pin](NSError* error) { QueueGameCenterCallback("ScoreCallbackWrapper", pin, error == nullptr ? 1 : 0); });
    report->release();
}

void LoadScores(const char* leaderboard, ScriptingObjectPtr callback)
{
    if (!HasGKLeaderboard())
        return;
    GKLeaderboard* board = GKLeaderboard::init();
    board->setIdentifier(leaderboard != nullptr ? leaderboard : "");
    board->setTimeScope(GKLeaderboardTimeScope::AllTime);
    // Ranks count from 1, so start 1 with length 1 asks for the top score alone.
    board->setRange(NSRange{1, 1});
    LoadLeaderboardScores(board, nullptr, LoadKind::kSimple, PinCallback(callback));
    // Drops the reference from init; the pending load holds its own.
    board->release();
}
} // namespace GcScore

namespace GcLeaderboard
{
void* LoadScores(ScriptingObjectPtr scriptLeaderboard, const char* leaderboard, int32_t from, int32_t count, ScriptingArrayPtr userIDs,
                 int32_t playerScope, int32_t timeScope, ScriptingObjectPtr callback)
{
    // Made before the availability check, so the script always gets a record it can query and
    // dispose. Without GKLeaderboard that record holds no leaderboard and reports that it isn't
    // loading.
    auto* request = new GcLeaderboardRecord();
    if (!HasGKLeaderboard())
        return request;
    // The load is counted before anything is started, so a dispose that comes while the players
    // are still being loaded can't free the record.
    request->BeginLoad(scriptLeaderboard);
    // Copied because the callback may run after this function has returned, when the caller's
    // characters may be gone.
    const std::string identifier = leaderboard != nullptr ? leaderboard : "";
    CallbackPin pin = PinCallback(callback);
    LeaderboardWrapper::performCreateLeaderboard(userIDs, [request, identifier, from, count, playerScope, timeScope, pin](GKLeaderboard* created) {
        request->SetLeaderboard(created);
        created->setIdentifier(identifier);
        created->setTimeScope(static_cast<GKLeaderboardTimeScope>(timeScope));
        created->setPlayerScope(static_cast<GKLeaderboardPlayerScope>(playerScope));
        // The range is a first rank and a length, not a last rank: from 11 with count 10 covers
        // ranks 11 to 20.
        created->setRange(NSRange{static_cast<uint64_t>(from), static_cast<uint64_t>(count)});
        LoadLeaderboardScores(created, request, LoadKind::kLeaderboard, pin);
    });
    return request;
}

bool Loading(void* request) { return request != nullptr && static_cast<GcLeaderboardRecord*>(request)->IsLoading(); }

// Gives up the script's own reference, so it may be called once per record, and the pointer must
// not be used afterwards. Null is ignored.
void Dispose(void* request)
{
    if (request != nullptr)
        static_cast<GcLeaderboardRecord*>(request)->Release();
}

void ShowLeaderboardUI() { ShowView(std::nullopt, 2); }

void ShowLeaderboardUI(const char* leaderboard, int32_t timeScope)
{
    // A null name becomes an empty identifier and not a missing one, so the time scope is still
    // applied to the view.
    ShowView(leaderboard != nullptr ? std::optional<std::string>(leaderboard) : std::optional<std::string>(std::string()), timeScope);
}

// Includes records already disposed of by the script whose load has yet to deliver its answer.
int GetLiveRequestCount() { return s_LiveRequests.load(); }
} // namespace GcLeaderboard
} // namespace GameCenter
