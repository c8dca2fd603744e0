/*
 * Runs the online menu's screens: room creation, quick match, room list, waiting bar, statistics
 * and the two end screens. Button handlers store the room key in the shared OnlineRoomState and
 * then emit a request whose callback comes from OnlineReplies::To. The reply lands in
 * OnlineReplies, which looks up the popup loaded at that moment and hands the data on. The screens
 * hold no pointers to one another: each finds the next with FindLoaded and skips the step when
 * there is none. RegisterRoomScreens has to run before any of this, because the reply and sign-in
 * callbacks are found by registered name.
 */
#include "Scripts/Game/Online/RoomScreens.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Random.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SceneManager.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/ChatPanel.h"
#include "Scripts/Game/Online/MatchWidgets.h"
#include "Scripts/Game/Online/OnlineRecords.h"
#include "Scripts/Game/Online/OnlineRoomState.h"
#include "Scripts/Game/Online/OnlineRoutines.h"
#include "Scripts/Game/Online/OnlineScreenTools.h"
#include "Scripts/Game/Screens/Ads.h"
#include "Scripts/Game/Screens/Avatar.h"
#include "Scripts/Game/Screens/BoardHud.h"
#include "Scripts/Game/Screens/EndScreens.h"
#include "Scripts/Game/Screens/Leaderboards.h"
#include "Scripts/Game/Screens/PopupPanel.h"
#include "Scripts/Game/Screens/ScreenCounters.h"
#include "Scripts/Game/Screens/ScreenTexts.h"
#include "Scripts/Game/Screens/SocialServices.h"
#include "Scripts/Game/Shell/Achievements.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/JsonHelper.h"
#include "Scripts/Game/Shell/ShellUtilities.h"
#include "Scripts/Game/Shell/SoundManager.h"
#include "Scripts/Kits/Oxbel/interaction/UIInput.h"
#include "Scripts/Kits/Oxbel/layout/UIGrid.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UITexture.h"

#include <string>

namespace Game
{
namespace TE = TrelmEngine;
namespace OT = OnlineTools;
using Tarnix::Collector;
using Tarnix::String;
using ScreenTexts::SetLabel;

namespace
{
// Shows one text with no title and no callbacks. The message is dropped when no MessagePopup is
// loaded, so a caller must not depend on the player having seen it. The popup is tested again
// after Show, because showing it can run other code before SingleButton touches it.
void ShowMessage(const char* message)
{
    if (MessagePopup* popup = MessagePopup::FindLoaded())
    {
        popup->Show(String::Empty(), OT::Text(message), nullptr, nullptr);
        if (TE::Object::op_Implicit(popup))
            popup->SingleButton();
    }
}

// Tests the popup first, so the screens can pass their field straight in even when it was never
// set.
void OpenPanel(PopupPanel* popup)
{
    if (TE::Object::op_Implicit(popup))
        popup->Open();
}

void ClosePanel(PopupPanel* popup)
{
    if (TE::Object::op_Implicit(popup))
        popup->Close();
}

// Leaving a room tells the server only while in it; the state is reset either way.
void LeaveAndReset()
{
    // The leave event has to go out before Reset: its payload takes no arguments and is built from
    // the current state. No callback is passed, so nothing here waits for the server's answer.
    if (OnlineRoomState::IsInRoom())
        OnlineSession::Emit(OT::Text(GameNames::kEventLeaveRoom), RoomKeyPayload::Current(), nullptr);
    OnlineRoomState::Reset();
}

// "<prefix><user id>_<monsters>_<stake>_<players>_<code>".
String* BuildKey(int32_t monsters, int32_t stake)
{
    // User "u1" with 20 monsters at stake 1 gives the prefix followed by "u1_20_1_", the player
    // count, "_" and the code. Each call asks MakeRoomCode again, so callers build the key once,
    // store it, and read the code back from the stored key.
    return OT::Text(std::string(GameNames::kRoomPrefix) + OT::Utf8(AppData::get_Current()->userId) + "_" + std::to_string(monsters) + "_" +
                std::to_string(stake) + "_" + std::to_string(GameNames::kRoomPlayers) + "_" + OT::Utf8(OnlineRoomState::MakeRoomCode()));
}

// A typed count: decimal digits only (no sign, no spaces), at most 50.
int32_t TypedMonsters(String* text)
{
    // Returns -1 for text that is no plain number. Nine digits at most keep the value at or below
    // 999,999,999, which fits an int32_t, so the loop below can't overflow. The room's own limits
    // are not applied here; Create compares the result with kMinMonsters and kMaxMonsters.
    const std::string typed = OT::Utf8(text);
    if (typed.empty() || typed.size() > 9)
        return -1;
    int32_t value = 0;
    for (char c : typed)
    {
        // The test works on UTF-8 bytes, so each byte of a non-ASCII digit fails it too. The -1
        // lies below kMinMonsters, and Create therefore refuses it without a special case.
        if (c < '0' || c > '9')
            return -1;
        // "42" runs 0 * 10 + 4 = 4, then 4 * 10 + 2 = 42; "007" ends as 7, so leading zeros
        // vanish.
        value = value * 10 + (c - '0');
    }
    return value;
}

// Replaces the shared player list only when the reply carries one. A null reply, or JSON without
// players, leaves the earlier list in place.
void SetPlayers(OnlineReply* reply)
{
    if (reply == nullptr)
        return;
    RoomPlayers* room = JsonHelper::FromJson<RoomPlayers>(reply->json);
    if (room != nullptr && room->players != nullptr)
        Collector::StoreReference(&OnlineRoomState::players, room->players);
}

// Row i shows player i; a row without a player hides.
void FillRows(Tarnix::List<RoomPlayerRow*>* rows)
{
    // The number of rows sets the limit: with two rows and three players, the third player is not
    // shown. Both end screens use this, and a missing row list is simply skipped.
    if (rows == nullptr)
        return;
    Tarnix::List<PlayerInfo*>* players = OnlineRoomState::players;
    for (int32_t i = 0; i < rows->Count(); ++i)
    {
        RoomPlayerRow* row = (*rows)[i];
        if (!TE::Object::op_Implicit(row))
            continue;
        // A null entry in the player list hides its row just as a missing player does, so Setup
        // never receives null.
        const bool shown = players != nullptr && i < players->Count() && (*players)[i] != nullptr;
        // Activating a row can run its scripts, so the row is tested once more before Setup.
        row->GetGameObject()->SetActive(shown);
        if (shown && TE::Object::op_Implicit(row))
            row->Setup((*players)[i]);
    }
}

// Gives every id in the table the same amount. The count must be the table's own size, which
// callers take with std::size.
void AddProgress(const char* const* ids, size_t count, int32_t amount)
{
    for (size_t i = 0; i < count; ++i)
        Achievements::AddProgress(OT::Text(ids[i]), amount);
}

void StopMonsterCounter()
{
    if (MonsterCounter* counter = MonsterCounter::FindLoaded())
        counter->StopAllCoroutines();
}

// Holds the change made by one match, not the running totals. A defeat at stake 2 is Result(0, 1,
// -3) and a win at the same stake is Result(1, 0, 3).
OnlineStats* Result(int32_t wins, int32_t losses, int32_t matchPoints)
{
    auto* result = NewRecord<OnlineStats>();
    result->wins = wins;
    result->losses = losses;
    result->matchPoints = matchPoints;
    return result;
}
} // namespace

void LoadOnlineMenuScene()
{
    // The load is asynchronous: the present scene keeps running after this returns, so callers
    // reset the room state before they call it.
    TE::SceneManagement::SceneManager::LoadSceneAsync(
        OT::Text(ScreenUtil::IsNotchedScreen() ? GameNames::kSceneOnlineMenuNotch : GameNames::kSceneOnlineMenu));
}

bool IsWellFormedRoomKey(String* key)
{
    // The readers take no argument and look only at OnlineRoomState::roomKey, so the key under
    // test is put there for a moment and the real one is kept aside.
    String* stored = OnlineRoomState::roomKey;
    Collector::StoreReference(&OnlineRoomState::roomKey, key);
    // A reader answers -1 for a number it can't accept, and the code comes back empty when it is
    // unreadable; any one of these refuses the key. The null test comes first so that no reader
    // runs on a null key. The creator id is not part of the test.
    const bool wellFormed =
        key != nullptr && OnlineRoomState::GetMonsterCount() >= 0 && OnlineRoomState::GetStakeLevel() >= 0 && OnlineRoomState::GetRoomCode()->GetLength() > 0;
    // Every path has to reach this line. An early return above it would leave the tested key
    // standing as the current room's key.
    Collector::StoreReference(&OnlineRoomState::roomKey, stored);
    return wellFormed;
}

// --- replies ------------------------------------------------------------------------------------

OnlineSession::ReplyCallback* OnlineReplies::To(const char* method)
{
    // The callback is bound by name to a new OnlineReplies object, with exactly one parameter
    // expected. The name must match a Method entry in RegisterRoomScreens, so renaming a handler
    // means changing the entry and the callers' strings together.
    auto* target = NewRecord<OnlineReplies>();
    return static_cast<OnlineSession::ReplyCallback*>(
        Tarnix::Delegate::Create(OnlineSession::ReplyCallback::StaticClass(), target, StaticClass()->FindOwnMethod(method, 1)));
}

// The popup is looked up when the reply arrives instead of being captured when the request is
// sent. A reply that comes after the popup has gone is dropped and touches no stale object. The
// other handlers here work the same way.
void OnlineReplies::RoomCreated(OnlineReply* reply)
{
    if (RoomCreatePopup* popup = RoomCreatePopup::FindLoaded())
        popup->OnRoomCreated(reply);
}

void OnlineReplies::QuickMatch(OnlineReply* reply)
{
    if (OnlinePlayPopup* popup = OnlinePlayPopup::FindLoaded())
        popup->OnQuickMatchReply(reply);
}

void OnlineReplies::RoomList(OnlineReply* reply)
{
    if (RoomListPopup* popup = RoomListPopup::FindLoaded())
        popup->OnRoomList(reply);
}

void OnlineReplies::Users(OnlineReply* reply)
{
    if (OnlineUsersPopup* popup = OnlineUsersPopup::FindLoaded())
        popup->OnUsersReply(reply);
}

// --- RoomCreatePopup ----------------------------------------------------------------------------

void RoomCreatePopup::Open()
{
    // Brings back both panels that an earlier round hid: Create hides the options and
    // OnRoomCreated hides the create panel.
    OT::SetActive(optionsPanel, true);
    OT::SetActive(createPanel, true);
}

void RoomCreatePopup::SetCreatePanelVisible(bool visible)
{
    OT::SetActive(createPanel, visible);
}

void RoomCreatePopup::ChooseStake(int32_t level)
{
    // The stake is part of the key, so it can't change once the player is in a room. Levels run
    // from 0 to 2, and others are ignored without a click sound.
    if (OnlineRoomState::IsInRoom() || level < 0 || level > 2)
        return;
    SoundShortcuts::PlayClick();
    if (stakeMarks != nullptr)
    {
        // All marks go off first, so one mark at most is lit afterwards.
        for (TE::GameObject* mark : *stakeMarks)
            OT::SetActive(mark, false);
        // The mark list may be shorter than the range of levels. With two marks, level 2 lights
        // none but is still stored below.
        if (level < stakeMarks->Count())
            OT::SetActive((*stakeMarks)[level], true);
    }
    stake = level;
}

void RoomCreatePopup::Create()
{
    SoundShortcuts::PlayClick();
    if (!TE::Object::op_Implicit(monstersInput))
        return;
    // A refused number returns with the options panel still open, so the player can correct it.
    const int32_t monsters = TypedMonsters(monstersInput->GetValue());
    if (monsters < OnlineRoomState::kMinMonsters || monsters > OnlineRoomState::kMaxMonsters)
        return;
    OT::SetActive(optionsPanel, false);
    // The key carries the number's own digits: a typed "+7" or "007" keeps the key readable.
    Collector::StoreReference(&OnlineRoomState::roomKey, BuildKey(monsters, stake));
    // The key must already be stored here: the payload is made by Current(), which takes no key.
    // The options stay hidden while the answer is on its way, and OnRoomCreated finishes the work.
    OnlineSession::Emit(OT::Text(GameNames::kEventCreateRoom), CreateRoomPayload::Current(), OnlineReplies::To("RoomCreated"));
}

// Ends what Create began. The created panel takes its code from the key that Create stored, so the
// reply is needed only for the player list.
void RoomCreatePopup::OnRoomCreated(OnlineReply* reply)
{
    SetPlayers(reply);
    OnlineRoomState::joined = true;
    OT::SetActive(createPanel, false);
    if (RoomCreatedPanel* created = RoomCreatedPanel::FindLoaded())
        created->Show();
    OnlineRoomState::roomStatus = 1;
}

// --- RoomCreatedPanel, RoomWaitingBar -----------------------------------------------------------

void RoomCreatedPanel::Show()
{
    OT::SetActive(panel, true);
    SetLabel(codeLabel, GameNames::kLabelRoomCodePrefix + OT::Utf8(OnlineRoomState::GetRoomCode()));
}

void RoomCreatedPanel::Hide()
{
    OT::SetActive(panel, false);
}

// Puts the room popup away without leaving the room, which is why it calls ClosePopup and not
// CloseAndLeave. The waiting bar then carries the room code.
void RoomCreatedPanel::Minimize()
{
    SoundShortcuts::PlayClick();
    if (RoomPopup* popup = RoomPopup::FindLoaded())
        popup->ClosePopup();
    if (RoomWaitingBar* bar = RoomWaitingBar::FindLoaded())
        bar->Show();
}

void RoomWaitingBar::Start()
{
    // `pending` is static and outlives the bar object. When a new scene brings a new bar while a
    // room still waits, this shows it again with the code from the stored key.
    if (pending)
        Show();
}

void RoomWaitingBar::Show()
{
    // Besides bringing the bar back in Start, this flag makes RoomListRow::OnClicked refuse to
    // join another room.
    pending = true;
    OT::SetActive(bar, true);
    SetLabel(codeLabel, GameNames::kLabelRoomCodePrefix + OT::Utf8(OnlineRoomState::GetRoomCode()));
}

void RoomWaitingBar::ToggleDetails()
{
    SoundShortcuts::PlayClick();
    if (TE::Object::op_Implicit(details))
        details->SetActive(!details->GetActiveSelf());
}

// Gives up the waiting room: the server is told and the state is reset before the bar goes. Hide
// clears the same display and flag but leaves the room state untouched.
void RoomWaitingBar::LeaveRoom()
{
    SoundShortcuts::PlayClick();
    LeaveAndReset();
    OT::SetActive(bar, false);
    OT::SetActive(details, false);
    pending = false;
}

// For a bar that is no longer needed while the room itself goes on. Clearing `pending` also lets
// the room list accept clicks again.
void RoomWaitingBar::Hide()
{
    OT::SetActive(details, false);
    OT::SetActive(bar, false);
    pending = false;
}

// --- RoomPopup, RoomSearchPopup, OnlinePlayPopup ------------------------------------------------

void RoomPopup::Open()
{
    // The popup starts at the creation form each time: the form's panels come back and the created
    // panel from an earlier room is hidden.
    OpenPanel(popup);
    SoundShortcuts::PlayCueC();
    if (RoomCreatePopup* create = RoomCreatePopup::FindLoaded())
        create->Open();
    if (RoomCreatedPanel* created = RoomCreatedPanel::FindLoaded())
        created->Hide();
}

// Closing this way abandons the room. ClosePopup is the variant that keeps it, used by
// RoomCreatedPanel::Minimize.
void RoomPopup::CloseAndLeave()
{
    SoundShortcuts::PlayClick();
    ClosePanel(popup);
    LeaveAndReset();
}

void RoomPopup::ClosePopup()
{
    ClosePanel(popup);
}

// The mode says which stored value names the room, and the caller must store it first: RoomListRow
// sets roomKey before passing 0, and OnlinePlayPopup sets joinCode before passing 1. Any other
// mode opens the popup and starts no routine.
void RoomSearchPopup::Open(int32_t mode)
{
    OpenPanel(popup);
    SoundShortcuts::PlayCueC();
    if (mode == 0)
        StartCoroutine(JoinListedAfterDelay());
    else if (mode == 1)
        StartCoroutine(JoinByCodeAfterDelay());
}

Tarnix::IEnumerator* RoomSearchPopup::JoinListedAfterDelay()
{
    // Only makes the routine object, with a constant choosing its steps. It is StartCoroutine in
    // Open that sets it going; calling this alone joins nothing.
    return OnlineRoutine::New(this, OnlineRoutine::kJoinListed);
}

Tarnix::IEnumerator* RoomSearchPopup::JoinByCodeAfterDelay()
{
    return OnlineRoutine::New(this, OnlineRoutine::kJoinByCode);
}

void RoomSearchPopup::ClosePopup()
{
    ClosePanel(popup);
}

void OnlinePlayPopup::Open()
{
    OpenPanel(popup);
    SoundShortcuts::PlayCueC();
    // Undoes the panel switch of an earlier QuickMatch, so the player sees the choices and not the
    // search.
    OT::SetActive(searchingPanel, false);
    OT::SetActive(choicePanel, true);
}

void OnlinePlayPopup::CloseAndLeave()
{
    SoundShortcuts::PlayClick();
    ClosePanel(popup);
    LeaveAndReset();
}

void OnlinePlayPopup::QuickMatch()
{
    SoundShortcuts::PlayClick();
    OT::SetActive(choicePanel, false);
    OT::SetActive(searchingPanel, true);
    const int32_t monsters = TE::Random::Range(OnlineRoomState::kMinMonsters, OnlineRoomState::kMaxMonsters);
    const int32_t stakeLevel = TE::Random::Range(0, 3);
    // The player sends a complete key of their own, with settings drawn at random where Create
    // takes them from the form. As there, it is stored before the payload is built.
    Collector::StoreReference(&OnlineRoomState::roomKey, BuildKey(monsters, stakeLevel));
    OnlineSession::Emit(OT::Text(GameNames::kEventQuickMatch), CreateRoomPayload::Current(), OnlineReplies::To("QuickMatch"));
}

// Leaves the room state just as OnRoomCreated does, with the players, `joined` and status 1, but
// changes no panel, so the searching panel stays up.
void OnlinePlayPopup::OnQuickMatchReply(OnlineReply* reply)
{
    SetPlayers(reply);
    OnlineRoomState::joined = true;
    OnlineRoomState::roomStatus = 1;
}

void OnlinePlayPopup::JoinByCode()
{
    SoundShortcuts::PlayClick();
    // A missing input field counts as no code. Both cases return before anything is closed or
    // left.
    String* code = TE::Object::op_Implicit(codeInput) ? codeInput->GetValue() : nullptr;
    if (code == nullptr || code->GetLength() == 0)
        return;
    // Has to come before joinCode is stored: it resets OnlineRoomState, and a code stored earlier
    // could be lost with it.
    CloseAndLeave();
    Collector::StoreReference(&OnlineRoomState::joinCode, code);
    if (RoomSearchPopup* search = RoomSearchPopup::FindLoaded())
        search->Open(1);
}

// --- the end screens ----------------------------------------------------------------------------

void OnlineDefeatPopup::Open()
{
    // Both end screens test this state and set it below, so the first to open decides the match. A
    // second call, or the other screen's, can't record another result or count the game twice.
    if (PlayState::state == PlayState::kMatchOver)
        return;
    OpenPanel(popup);
    // Stops the match sounds before the end sound starts; in the other order the end sound would
    // be cut off as well.
    SoundManager::GetInstance()->StopAll();
    SoundShortcuts::PlayGameOverScreen();
    PlayState::state = PlayState::kMatchOver;
    FillRows(playerRows);
    const int32_t stake = OnlineRoomState::GetStakeLevel();
    int32_t lost = 0;
    // Stakes 0 to 2 cost 1 to 3 match points: stake 2 shows 3 in the label and records -3. With an
    // unreadable stake, -1, the label is left alone and the match still counts as a loss, with 0
    // points.
    if (stake >= 0 && stake <= 2)
    {
        SetLabel(pointsLabel, GameNames::kLabelPointsLostPrefix + std::to_string(stake + 1));
        lost = -(stake + 1);
    }
    AppData::AddOnlineResult(Result(0, 1, lost));
    StoreRatingTrigger::finishedGames = WrappingAdd(StoreRatingTrigger::finishedGames, 1);
    // Comes after AddOnlineResult, so the profile is sent with this match already recorded.
    AppData::SendProfile();
    StopMonsterCounter();
    AdsController::GetInstance()->CountPlacement(OT::Text(GameNames::kPlacementGameOver));
    AddProgress(GameNames::kOnlineMatchAchievements, std::size(GameNames::kOnlineMatchAchievements), 1);
}

void OnlineDefeatPopup::Leave()
{
    SoundShortcuts::PlayClick();
    // Resets directly instead of through LeaveAndReset, so no leave event is emitted here for the
    // finished match.
    OnlineRoomState::Reset();
    LoadOnlineMenuScene();
}

void OnlineWinPopup::Open()
{
    // The same one-time guard as in the defeat screen; it also keeps AddPoints below from paying a
    // reward twice.
    if (PlayState::state == PlayState::kMatchOver)
        return;
    OpenPanel(popup);
    SoundManager::GetInstance()->StopAll();
    SoundShortcuts::PlayLevelClearedScreen();
    PlayState::state = PlayState::kMatchOver;
    FillRows(playerRows);
    const int32_t stake = OnlineRoomState::GetStakeLevel();
    int32_t reward = 0;
    // Stake 1 gives a reward of 2. It is paid twice over, into the player's points by AddPoints
    // and into the match points through Result, whereas a defeat lowers only the match points. An
    // unreadable stake still records the win, with a reward of 0.
    if (stake >= 0 && stake <= 2)
    {
        reward = stake + 1;
        SetLabel(rewardLabel, GameNames::kLabelRewardPrefix + std::to_string(reward));
        AppData::AddPoints(reward);
    }
    AppData::AddOnlineResult(Result(1, 0, reward));
    StoreRatingTrigger::finishedGames = WrappingAdd(StoreRatingTrigger::finishedGames, 1);
    AppData::SendProfile();
    StopMonsterCounter();
    AdsController::GetInstance()->CountPlacement(OT::Text(GameNames::kPlacementLevelEnd));
    AddProgress(GameNames::kOnlineMatchAchievements, std::size(GameNames::kOnlineMatchAchievements), 1);
    // The points achievements advance by the reward itself, so they are skipped when there was
    // none; the win achievements below count one for each match.
    if (reward > 0)
        AddProgress(GameNames::kOnlinePointsAchievements, std::size(GameNames::kOnlinePointsAchievements), reward);
    AddProgress(GameNames::kOnlineWinAchievements, std::size(GameNames::kOnlineWinAchievements), 1);
}

void OnlineWinPopup::Leave()
{
    SoundShortcuts::PlayClick();
    OnlineRoomState::Reset();
    LoadOnlineMenuScene();
}

// --- the room list ------------------------------------------------------------------------------

void RoomListPopup::Open()
{
    if (TE::Object::op_Implicit(grid))
    {
        // Old rows go before the request, so the list is empty while loading. Counting down keeps
        // the remaining indices valid whether or not a destroyed child leaves the container at
        // once.
        TE::Transform* container = grid->GetTransform();
        for (int32_t i = container->GetChildCount() - 1; i >= 0; --i)
            TE::Object::Destroy(container->GetChild(i)->GetGameObject());
    }
    OT::SetActive(loadingIndicator, true);
    OnlineSession::Emit(OT::Text(GameNames::kEventRoomList), nullptr, OnlineReplies::To("RoomList"));
}

void RoomListPopup::OnRoomList(OnlineReply* reply)
{
    if (reply == nullptr)
        return;
    RoomListReply* list = JsonHelper::FromJson<RoomListReply>(reply->json);
    if (list == nullptr || list->rooms == nullptr || list->rooms->Count() == 0)
        return;
    if (RoomListPopup* popup = RoomListPopup::FindLoaded())
        popup->Fill(list->rooms);
}

void RoomListPopup::Fill(Tarnix::List<String*>* keys)
{
    OT::SetActive(loadingIndicator, false);
    if (!TE::Object::op_Implicit(grid))
        return;
    TE::Transform* container = grid->GetTransform();
    // Cleared again although Open did so: two quick refreshes bring two replies, and the second
    // would otherwise add its rows below the first's.
    for (int32_t i = container->GetChildCount() - 1; i >= 0; --i)
        TE::Object::Destroy(container->GetChild(i)->GetGameObject());
    // A null list adds no rows but still reaches the final layout step.
    for (int32_t i = 0; keys != nullptr && i < keys->Count(); ++i)
    {
        String* key = (*keys)[i];
        // A key the readers refuse gets no row: its parts would reach the labels and the board.
        if (!IsWellFormedRoomKey(key))
            continue;
        // A row's wake may change the popup: look again each turn.
        if (!TE::Object::op_Implicit(this) || !TE::Object::op_Implicit(grid))
            return;
        TE::GameObject* child = Oxbel::OxbelTools::AddChild(grid->GetGameObject(), rowPrefab);
        // A prefab without a RoomListRow gives null, and the child then stays in the grid without
        // being set up.
        RoomListRow* row = TE::Object::op_Implicit(child) ? child->GetComponent<RoomListRow>() : nullptr;
        if (TE::Object::op_Implicit(row))
            row->Setup(key);
    }
    // The grid is laid out once, after the last row. The tests are repeated because that last
    // row's wake or Setup may have removed the popup.
    if (TE::Object::op_Implicit(this) && TE::Object::op_Implicit(grid))
        grid->Reposition();
}

bool RoomListRow::Setup(String* key)
{
    // The check repeats the one in Fill because the code below relies on it wherever the call
    // comes from. A refused key leaves the row as it was.
    if (!IsWellFormedRoomKey(key))
        return false;
    Collector::StoreReference(&roomKey, key);
    String* stored = OnlineRoomState::roomKey;
    // The same exchange as in IsWellFormedRoomKey. All three values are read before the real key
    // returns, and the labels and the avatar are handled only afterwards, so their code sees the
    // current room's key.
    Collector::StoreReference(&OnlineRoomState::roomKey, key);
    String* creator = OnlineRoomState::GetCreatorId();
    const int32_t monsters = OnlineRoomState::GetMonsterCount();
    const int32_t stake = OnlineRoomState::GetStakeLevel();
    Collector::StoreReference(&OnlineRoomState::roomKey, stored);
    SetLabel(monstersLabel, GameNames::kLabelMonstersPrefix + std::to_string(monsters));
    // The index is within the table's three stakes: the check above rules out -1 and the reader
    // answers no more than 2.
    SetLabel(stakeLabel, OT::Text(GameNames::kStakeTexts[stake]));
    Avatar::Show(this, creator, nullptr, avatar, nullptr);
    return true;
}

void RoomListRow::OnClicked()
{
    SoundShortcuts::PlayClick();
    // A waiting room's key is the one in OnlineRoomState. Joining from the list would overwrite
    // it, so the click is refused first.
    if (RoomWaitingBar::pending)
    {
        ShowMessage(GameNames::kMessageWaitingForRoom);
        return;
    }
    // Mode 0 of the search popup joins the room named here, so the key is stored before Open. It
    // was checked by Setup when the row was filled.
    Collector::StoreReference(&OnlineRoomState::roomKey, roomKey);
    if (RoomSearchPopup* search = RoomSearchPopup::FindLoaded())
        search->Open(0);
}

// --- OnlineMenuScreen ---------------------------------------------------------------------------

void OnlineMenuScreen::Start()
{
    SoundShortcuts::PlayCueC();
    // Read once so that the lobby and the prompt are always opposites. The room list is requested
    // only for a signed-in player.
    const bool signedIn = OT::SignedIn();
    OT::SetActive(lobby, signedIn);
    OT::SetActive(signInPrompt, !signedIn);
    if (signedIn)
        if (RoomListPopup* list = RoomListPopup::FindLoaded())
            list->Open();
    SoundShortcuts::ResumeTheme();
    AdsController::GetInstance()->UpdateBanner(String::Empty());
}

void OnlineMenuScreen::Back()
{
    SoundShortcuts::PlayClick();
    TE::SceneManagement::SceneManager::LoadSceneAsync(OT::Text(GameNames::kSceneHome));
}

void OnlineMenuScreen::RefreshRooms()
{
    SoundShortcuts::PlayClick();
    if (!OT::SignedIn())
    {
        ShowMessage(GameNames::kMessageSignInNeeded);
        return;
    }
    // Opening the list again is the refresh: Open clears the rows and asks the server anew.
    if (RoomListPopup* list = RoomListPopup::FindLoaded())
        list->Open();
}

void OnlineMenuScreen::CreateRoom()
{
    SoundShortcuts::PlayClick();
    // The sign-in test comes first, so a signed-out player gets that message whatever the room
    // state. The second test protects the key of the present room, which Create would replace.
    if (!OT::SignedIn())
        ShowMessage(GameNames::kMessageSignInNeeded);
    else if (OnlineRoomState::IsInRoom())
        ShowMessage(GameNames::kMessageAlreadyInRoom);
    else if (RoomPopup* popup = RoomPopup::FindLoaded())
        popup->Open();
}

void OnlineMenuScreen::JoinRoom()
{
    SoundShortcuts::PlayClick();
    // Same order of tests as CreateRoom; both QuickMatch and JoinByCode behind this popup replace
    // or reset the room state.
    if (!OT::SignedIn())
        ShowMessage(GameNames::kMessageSignInNeeded);
    else if (OnlineRoomState::IsInRoom())
        ShowMessage(GameNames::kMessageAlreadyInRoom);
    else if (OnlinePlayPopup* popup = OnlinePlayPopup::FindLoaded())
        popup->Open();
}

void OnlineMenuScreen::OpenRanking()
{
    SoundShortcuts::PlayClick();
    if (OnlineLeaderboardPopup* popup = OnlineLeaderboardPopup::FindLoaded())
        popup->Open();
}

void OnlineMenuScreen::SignIn()
{
    SoundShortcuts::PlayClick();
    // Bound by name with no parameters, so "OnSignedIn" must match its entry in
    // RegisterRoomScreens.
    auto* done = static_cast<FacebookManager::Callback*>(
        Tarnix::Delegate::Create(FacebookManager::Callback::StaticClass(), this, StaticClass()->FindOwnMethod("OnSignedIn", 0)));
    FacebookManager::GetInstance()->LogIn(done);
}

void OnlineMenuScreen::OnSignedIn()
{
    // Does by hand what Start does for a signed-in player, so the lobby opens without reloading
    // the scene.
    AppData::SendProfile();
    OT::SetActive(lobby, true);
    OT::SetActive(signInPrompt, false);
    if (RoomListPopup* list = RoomListPopup::FindLoaded())
        list->Open();
}

void OnlineMenuScreen::OpenStats()
{
    SoundShortcuts::PlayClick();
    if (OnlineStatsPopup* popup = OnlineStatsPopup::FindLoaded())
        popup->Open();
}

void OnlineStatsPopup::Open()
{
    OpenPanel(popup);
    SoundShortcuts::PlayCueC();
    // Without recorded statistics the popup still opens, and its labels keep the text they had.
    OnlineStats* stats = AppData::get_Current()->onlineStats;
    if (stats == nullptr)
        return;
    SetLabel(winsLabel, GameNames::kLabelWinsPrefix + std::to_string(stats->wins));
    SetLabel(lossesLabel, GameNames::kLabelLossesPrefix + std::to_string(stats->losses));
    SetLabel(matchPointsLabel, std::to_string(stats->matchPoints));
    SetLabel(pointsLabel, std::to_string(stats->points));
    // Added in 64 bits, since two large int32_t counts could overflow their sum.
    const int64_t games = static_cast<int64_t>(stats->wins) + stats->losses;
    // The zero test avoids 0 / 0, which would give NaN, and shows 0 for a player without matches.
    // Two wins and one loss give 66.67, shown as 67.
    const float rate = games == 0 ? 0.0f : static_cast<float>(stats->wins) / static_cast<float>(games) * 100.0f;
    SetLabel(winRateLabel, GameNames::kLabelWinRatePrefix + std::to_string(TE::Mathf::RoundToInt(rate)) + GameNames::kLabelWinRateSuffix);
}

void OnlineStatsPopup::Close()
{
    SoundShortcuts::PlayClick();
    ClosePanel(popup);
}

void RegisterRoomScreens(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using GameNames::kNamespace;
    // These strings are what OnlineReplies::To searches for, so every name passed to it needs an
    // entry here.
    ClassBuilder<OnlineReplies>(game, kNamespace, "OnlineReplies", TypeAttributes::NotPublic)
        .Method("RoomCreated", &OnlineReplies::RoomCreated)
        .Method("QuickMatch", &OnlineReplies::QuickMatch)
        .Method("RoomList", &OnlineReplies::RoomList)
        .Method("Users", &OnlineReplies::Users);
    // Called for its effect, as the result is dropped: the list class is asked for before
    // stakeMarks, a field of that type, is registered.
    Tarnix::List<TE::GameObject*>::StaticClass();
    ClassBuilder<RoomCreatePopup> create(game, kNamespace, "RoomCreatePopup");
    create.Field("monstersInput", &RoomCreatePopup::monstersInput)
        .Field("createPanel", &RoomCreatePopup::createPanel)
        .Field("optionsPanel", &RoomCreatePopup::optionsPanel)
        .Field("stakeMarks", &RoomCreatePopup::stakeMarks)
        .Field("stake", &RoomCreatePopup::stake)
        .Method("Open", &RoomCreatePopup::Open)
        .Method("SetCreatePanelVisible", &RoomCreatePopup::SetCreatePanelVisible)
        .Method("ChooseStake", &RoomCreatePopup::ChooseStake)
        .Method("ChooseStake0", &RoomCreatePopup::ChooseStake0)
        .Method("ChooseStake1", &RoomCreatePopup::ChooseStake1)
        .Method("ChooseStake2", &RoomCreatePopup::ChooseStake2)
        .Method("Create", &RoomCreatePopup::Create)
        .Method("OnRoomCreated", &RoomCreatePopup::OnRoomCreated);
    // The builder is a named variable because it is needed again here, after its own entries. The
    // classes found through FindLoaded get this step; OnlineReplies and RoomListRow have no such
    // lookup and use a temporary builder.
    RegisterSingletonStatics<RoomCreatePopup>(create);
    ClassBuilder<RoomCreatedPanel> created(game, kNamespace, "RoomCreatedPanel");
    created.Field("panel", &RoomCreatedPanel::panel)
        .Field("codeLabel", &RoomCreatedPanel::codeLabel)
        .Method("Show", &RoomCreatedPanel::Show)
        .Method("Hide", &RoomCreatedPanel::Hide)
        .Method("Minimize", &RoomCreatedPanel::Minimize);
    RegisterSingletonStatics<RoomCreatedPanel>(created);
    ClassBuilder<RoomWaitingBar> bar(game, kNamespace, "RoomWaitingBar");
    bar.Field("bar", &RoomWaitingBar::bar)
        .Field("details", &RoomWaitingBar::details)
        .Field("codeLabel", &RoomWaitingBar::codeLabel)
        .StaticField("pending", &RoomWaitingBar::pending)
        .Method("Start", &RoomWaitingBar::Start, RH::kOverride)
        .Method("Show", &RoomWaitingBar::Show)
        .Method("ToggleDetails", &RoomWaitingBar::ToggleDetails)
        .Method("LeaveRoom", &RoomWaitingBar::LeaveRoom)
        .Method("Hide", &RoomWaitingBar::Hide);
    RegisterSingletonStatics<RoomWaitingBar>(bar);
    ClassBuilder<RoomPopup> room(game, kNamespace, "RoomPopup");
    room.Field("popup", &RoomPopup::popup)
        .Method("Open", &RoomPopup::Open)
        .Method("CloseAndLeave", &RoomPopup::CloseAndLeave)
        .Method("ClosePopup", &RoomPopup::ClosePopup);
    RegisterSingletonStatics<RoomPopup>(room);
    ClassBuilder<RoomSearchPopup> search(game, kNamespace, "RoomSearchPopup");
    search.Field("popup", &RoomSearchPopup::popup)
        .Method("Open", &RoomSearchPopup::Open)
        .Method("JoinListedAfterDelay", &RoomSearchPopup::JoinListedAfterDelay)
        .Method("JoinByCodeAfterDelay", &RoomSearchPopup::JoinByCodeAfterDelay)
        .Method("ClosePopup", &RoomSearchPopup::ClosePopup);
    RegisterSingletonStatics<RoomSearchPopup>(search);
    ClassBuilder<OnlinePlayPopup> play(game, kNamespace, "OnlinePlayPopup");
    play.Field("popup", &OnlinePlayPopup::popup)
        .Field("searchingPanel", &OnlinePlayPopup::searchingPanel)
        .Field("choicePanel", &OnlinePlayPopup::choicePanel)
        .Field("codeInput", &OnlinePlayPopup::codeInput)
        .Method("Open", &OnlinePlayPopup::Open)
        .Method("CloseAndLeave", &OnlinePlayPopup::CloseAndLeave)
        .Method("QuickMatch", &OnlinePlayPopup::QuickMatch)
        .Method("OnQuickMatchReply", &OnlinePlayPopup::OnQuickMatchReply)
        .Method("JoinByCode", &OnlinePlayPopup::JoinByCode);
    RegisterSingletonStatics<OnlinePlayPopup>(play);
    ClassBuilder<OnlineDefeatPopup> defeat(game, kNamespace, "OnlineDefeatPopup");
    defeat.Field("popup", &OnlineDefeatPopup::popup)
        .Field("pointsLabel", &OnlineDefeatPopup::pointsLabel)
        .Field("playerRows", &OnlineDefeatPopup::playerRows)
        .Method("Open", &OnlineDefeatPopup::Open)
        .Method("Leave", &OnlineDefeatPopup::Leave);
    RegisterSingletonStatics<OnlineDefeatPopup>(defeat);
    ClassBuilder<OnlineWinPopup> win(game, kNamespace, "OnlineWinPopup");
    win.Field("popup", &OnlineWinPopup::popup)
        .Field("rewardLabel", &OnlineWinPopup::rewardLabel)
        .Field("playerRows", &OnlineWinPopup::playerRows)
        .Method("Open", &OnlineWinPopup::Open)
        .Method("Leave", &OnlineWinPopup::Leave);
    RegisterSingletonStatics<OnlineWinPopup>(win);
    ClassBuilder<RoomListPopup> list(game, kNamespace, "RoomListPopup");
    list.Field("rowPrefab", &RoomListPopup::rowPrefab)
        .Field("grid", &RoomListPopup::grid)
        .Field("loadingIndicator", &RoomListPopup::loadingIndicator)
        .Method("Open", &RoomListPopup::Open)
        .Method("Fill", &RoomListPopup::Fill)
        .Method("OnRoomList", &RoomListPopup::OnRoomList);
    RegisterSingletonStatics<RoomListPopup>(list);
    // A scene holds many rows, so there is no singleton step. roomKey is marked as not serialized
    // because Setup fills it at run time for each row.
    ClassBuilder<RoomListRow>(game, kNamespace, "RoomListRow")
        .Field("avatar", &RoomListRow::avatar)
        .Field("monstersLabel", &RoomListRow::monstersLabel)
        .Field("stakeLabel", &RoomListRow::stakeLabel)
        .Field("roomKey", &RoomListRow::roomKey, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Method("Setup", &RoomListRow::Setup)
        .Method("OnClicked", &RoomListRow::OnClicked);
    ClassBuilder<OnlineMenuScreen> menu(game, kNamespace, "OnlineMenuScreen");
    menu.Field("lobby", &OnlineMenuScreen::lobby)
        .Field("signInPrompt", &OnlineMenuScreen::signInPrompt)
        .Method("Start", &OnlineMenuScreen::Start, RH::kOverride)
        .Method("Back", &OnlineMenuScreen::Back)
        .Method("RefreshRooms", &OnlineMenuScreen::RefreshRooms)
        .Method("CreateRoom", &OnlineMenuScreen::CreateRoom)
        .Method("JoinRoom", &OnlineMenuScreen::JoinRoom)
        .Method("OpenRanking", &OnlineMenuScreen::OpenRanking)
        .Method("SignIn", &OnlineMenuScreen::SignIn)
        .Method("OnSignedIn", &OnlineMenuScreen::OnSignedIn)
        .Method("OpenStats", &OnlineMenuScreen::OpenStats);
    RegisterSingletonStatics<OnlineMenuScreen>(menu);
    ClassBuilder<OnlineStatsPopup> stats(game, kNamespace, "OnlineStatsPopup");
    stats.Field("popup", &OnlineStatsPopup::popup)
        .Field("winsLabel", &OnlineStatsPopup::winsLabel)
        .Field("lossesLabel", &OnlineStatsPopup::lossesLabel)
        .Field("winRateLabel", &OnlineStatsPopup::winRateLabel)
        .Field("matchPointsLabel", &OnlineStatsPopup::matchPointsLabel)
        .Field("pointsLabel", &OnlineStatsPopup::pointsLabel)
        .Method("Open", &OnlineStatsPopup::Open)
        .Method("Close", &OnlineStatsPopup::Close);
    RegisterSingletonStatics<OnlineStatsPopup>(stats);
}
} // namespace Game
