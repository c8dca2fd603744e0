/*
 * Shows the player rankings and the statistics of the current track. Opening a ranking popup runs
 * Refresh, which draws the signed-in player's own row and then fills the grid from ModeResultCache
 * or sends a request. LeaderboardAnswer takes the reply, looks up the popup at that moment and
 * hands the records over, to be cached and shown. The mode and online popups share these steps
 * through templates and differ in row type, cache list and the online flag. Callbacks are found by
 * the names given in RegisterLeaderboards, so both places must agree.
 */
#include "Scripts/Game/Screens/Leaderboards.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Screens/Avatar.h"
#include "Scripts/Game/Screens/PopupPanel.h"
#include "Scripts/Game/Screens/ScreenCounters.h"
#include "Scripts/Game/Screens/ScreenTexts.h"
#include "Scripts/Game/Screens/SocialServices.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/JsonHelper.h"
#include "Scripts/Game/Online/OnlineSession.h"
#include "Scripts/Game/Shell/SoundManager.h"
#include "Scripts/Kits/Oxbel/layout/UIGrid.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UITexture.h"

#include <string>
#include <type_traits>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;
using ScreenTexts::SetLabel;

namespace
{
// The user id alone decides: null and empty both count as signed out.
bool SignedIn()
{
    Tarnix::String* id = AppData::get_Current()->userId;
    return id != nullptr && id->GetLength() > 0;
}

// The own row passes -1 and has its label switched off, while rows of the list pass their place,
// counted from 1. A missing label is skipped.
void ShowRank(Oxbel::UILabel* rankLabel, int32_t rank)
{
    if (!TE::Object::op_Implicit(rankLabel))
        return;
    if (rank == -1)
        rankLabel->GetGameObject()->SetActive(false);
    SetLabel(rankLabel, std::to_string(rank));
}

// Without a current track both labels keep the text they had. With level 12 and 340 seconds they
// show 12 and 340 between their fixed texts.
void ShowLevelAndTime(Oxbel::UILabel* levelLabel, Oxbel::UILabel* timeLabel, AppData* record)
{
    TrackProgress* track = ScreenTexts::CurrentTrack(record);
    if (track == nullptr)
        return;
    SetLabel(levelLabel, GameNames::kLabelLevelPrefix + std::to_string(track->level));
    SetLabel(timeLabel, GameNames::kLabelTimePrefix + std::to_string(track->totalSeconds) + GameNames::kLabelSecondsSuffix);
}

// Swaps a slot from its empty look to its filled one. Either object may be missing, and the other
// is still switched.
void ShowContent(TE::GameObject* placeholder, TE::GameObject* content)
{
    if (TE::Object::op_Implicit(placeholder))
        placeholder->SetActive(false);
    if (TE::Object::op_Implicit(content))
        content->SetActive(true);
}

// The popup's login: the click, then the social login calling back on the popup.
template<class Popup>
void LogInFor(Popup* popup)
{
    SoundShortcuts::PlayClick();
    // The method is looked up by name and parameter count, so each popup class must have an
    // OnLoggedIn without parameters registered under exactly this name.
    auto* callback = static_cast<Callback*>(Tarnix::Delegate::Create(Callback::StaticClass(), popup, Popup::StaticClass()->FindOwnMethod("OnLoggedIn", 0)));
    FacebookManager::GetInstance()->LogIn(callback);
}

// The signed-in player's own row on top, in place of the login prompt.
template<class Popup>
void ShowOwnRow(Popup* popup)
{
    if (TE::Object::op_Implicit(popup->loginPrompt))
        popup->loginPrompt->SetActive(false);
    if (TE::Object::op_Implicit(popup->ownRow))
    {
        popup->ownRow->GetGameObject()->SetActive(true);
        // Activating the row can run scripts that destroy it, so it is tested again before the
        // set-up. Rank -1 keeps the number hidden.
        if (TE::Object::op_Implicit(popup->ownRow))
            popup->ownRow->Setup(-1, AppData::get_Current());
    }
}

// The own row on top when signed in; then the cached list, else the server's.
template<class Popup>
void RefreshPopup(Popup* popup, Tarnix::List<AppData*>* cache, bool online)
{
    // This comes before the loaded test, so the own row follows the current user data at every
    // Refresh, even when the list is already there.
    if (SignedIn())
        ShowOwnRow(popup);
    // Fill adds rows and removes none, so filling again from here would show every player twice.
    if (popup->loaded)
        return;
    // A missing list and an empty one are treated alike: both lead to a request.
    if (cache != nullptr && cache->Count() > 0)
    {
        popup->Fill(cache);
        return;
    }
    auto* request = static_cast<LeaderboardRequest*>(LeaderboardRequest::StaticClass()->NewObject());
    request->mode = GameMode::mode;
    // The answer object carries only the flag, not the popup. The popup may be gone when the reply
    // comes, so it is looked up then.
    auto* answer = static_cast<LeaderboardAnswer*>(LeaderboardAnswer::StaticClass()->NewObject());
    answer->online = online;
    using Reply = OnlineSession::ReplyCallback;
    // OnReply with one parameter must be registered on LeaderboardAnswer for this lookup to find
    // it.
    auto* reply = static_cast<Reply*>(Tarnix::Delegate::Create(Reply::StaticClass(), answer, LeaderboardAnswer::StaticClass()->FindOwnMethod("OnReply", 1)));
    // The mode goes out twice, unchanged in the payload and plus one as the third argument: mode 2
    // sends 2 and 3.
    OnlineSession::EmitWithAck(Tarnix::String::New(GameNames::kEventLeaderboard), request, GameMode::mode + 1, reply);
}

// Turns the records into grid rows, ranked by their position in the list. Cached lists and fresh
// replies both end here. The popup counts as loaded from the first line on, so a popup without a
// grid does not ask the server again either.
template<class Popup, class Row>
void FillPopup(Popup* popup, Tarnix::List<AppData*>* records)
{
    popup->loaded = true;
    if (TE::Object::op_Implicit(popup->loadingIndicator))
        popup->loadingIndicator->SetActive(false);
    if (!TE::Object::op_Implicit(popup->grid))
        return;
    const int32_t count = records->Count();
    // The count taken at the start keeps out records that are appended while the loop runs; the
    // live count stops it from reading past the end if the list shrinks.
    for (int32_t i = 0; i < count && i < records->Count(); ++i)
    {
        AppData* record = (*records)[i];
        // A row's wake may change the popup: look again each turn.
        if (!TE::Object::op_Implicit(popup) || !TE::Object::op_Implicit(popup->grid))
            return;
        TE::GameObject* child = Oxbel::OxbelTools::AddChild(popup->grid->GetGameObject(), popup->rowPrefab);
        // A child without the row component gets no set-up, but it still uses up its rank: the
        // record at index 4 is ranked 5 whatever happened to those before it.
        Row* row = TE::Object::op_Implicit(child) ? child->GetComponent<Row>() : nullptr;
        if (TE::Object::op_Implicit(row))
            row->Setup(i + 1, record);
    }
    // The grid is laid out once, after the last row. That row's set-up may have removed the popup
    // or the grid, so both are tested once more.
    if (TE::Object::op_Implicit(popup) && TE::Object::op_Implicit(popup->grid))
        popup->grid->Reposition();
}

// Runs when the social login calls back: the own row replaces the login prompt, then the profile
// is sent. The rows already in the list are left as they are.
template<class Popup>
void OnLoggedInFor(Popup* popup)
{
    ShowOwnRow(popup);
    AppData::SendProfile();
}
} // namespace

// --- rows ---------------------------------------------------------------------------------------

void ModeLeaderboardRow::Setup(int32_t rank, AppData* record)
{
    ShowRank(rankLabel, rank);
    SetLabel(nameLabel, record->userName);
    ShowLevelAndTime(levelLabel, timeLabel, record);
    Avatar::Show(this, record->userId, record->countryCode, avatar, flag);
}

// Without online statistics the three result labels keep their old text, while the name, picture
// and flag are still set. Points are shown as a bare number; wins and losses follow a prefix.
void OnlineLeaderboardRow::Setup(int32_t rank, AppData* record)
{
    ShowRank(rankLabel, rank);
    SetLabel(nameLabel, record->userName);
    OnlineStats* stats = record->onlineStats;
    if (stats != nullptr)
    {
        SetLabel(winsLabel, GameNames::kLabelWinsPrefix + std::to_string(stats->wins));
        SetLabel(lossesLabel, GameNames::kLabelLossesPrefix + std::to_string(stats->losses));
        SetLabel(pointsLabel, std::to_string(stats->matchPoints));
    }
    Avatar::Show(this, record->userId, record->countryCode, avatar, flag);
}

// Takes the country code and name directly, so the caller needs no AppData record. There is a flag
// but no picture.
void PlayerBadge::Setup(Tarnix::String* countryCode, Tarnix::String* name)
{
    ShowContent(placeholder, content);
    SetLabel(nameLabel, name);
    Avatar::ShowFlag(countryCode, flag);
}

// The slot has no rank label, so the caller decides the place by choosing the slot. The record is
// read at once and must not be null.
void TopLevelRow::Setup(AppData* record)
{
    ShowContent(placeholder, content);
    SetLabel(nameLabel, record->userName);
    ShowLevelAndTime(levelLabel, timeLabel, record);
    Avatar::Show(this, record->userId, record->countryCode, avatar, flag);
}

// Only the score depends on the current track; without one, the name, picture and flag still
// appear and the score label is left alone.
void TopScoreRow::Setup(AppData* record)
{
    ShowContent(placeholder, content);
    SetLabel(nameLabel, record->userName);
    if (TrackProgress* track = ScreenTexts::CurrentTrack(record))
        SetLabel(scoreLabel, GameNames::kLabelScorePrefix + std::to_string(track->totalScore));
    Avatar::Show(this, record->userId, record->countryCode, avatar, flag);
}

// --- popups -------------------------------------------------------------------------------------

void ModeLeaderboardPopup::Open()
{
    // The panel opens before the list is looked for. Cached rows are therefore in place before the
    // cue plays, while rows from the server come later, when the reply arrives.
    popup->Open();
    Refresh();
    SoundShortcuts::PlayCueC();
}

// Uses the list that belongs to the current game mode; if there is none, the server is asked.
void ModeLeaderboardPopup::Refresh() { RefreshPopup(this, ModeResultCache::CurrentList(), false); }

void ModeLeaderboardPopup::Close()
{
    SoundShortcuts::PlayClick();
    popup->Close();
}

void ModeLeaderboardPopup::Fill(Tarnix::List<AppData*>* records) { FillPopup<ModeLeaderboardPopup, ModeLeaderboardRow>(this, records); }

// A null or empty reply is dropped before the cache and the popup are touched. The popup then
// stays unloaded, and its next Refresh sends a new request.
void ModeLeaderboardPopup::OnLeaderboardReply(LeaderboardReply* reply)
{
    if (reply == nullptr || reply->entries == nullptr || reply->entries->Count() == 0)
        return;
    // The list is looked up again when the reply arrives. If the current mode has none, the
    // records are shown but not kept.
    if (Tarnix::List<AppData*>* cache = ModeResultCache::CurrentList())
        ScreenTexts::Append(cache, reply->entries);
    // Fill gets the records of this reply and not the cache, so whatever the cache held before
    // does not turn into rows here.
    Fill(reply->entries);
}

void ModeLeaderboardPopup::LoginClicked() { LogInFor(this); }
void ModeLeaderboardPopup::OnLoggedIn() { OnLoggedInFor(this); }

void OnlineLeaderboardPopup::Open()
{
    popup->Open();
    Refresh();
    SoundShortcuts::PlayCueC();
}

void OnlineLeaderboardPopup::Refresh()
{
    // onlineList is a static field that is read directly, so the class's initialiser has to run
    // first.
    ModeResultCache::StaticClass()->EnsureInitialized();
    RefreshPopup(this, ModeResultCache::onlineList, true);
}

void OnlineLeaderboardPopup::Close()
{
    SoundShortcuts::PlayClick();
    popup->Close();
}

void OnlineLeaderboardPopup::Fill(Tarnix::List<AppData*>* records) { FillPopup<OnlineLeaderboardPopup, OnlineLeaderboardRow>(this, records); }

// Follows the steps of the mode popup, but appends to the one online list whatever the game mode.
void OnlineLeaderboardPopup::OnLeaderboardReply(LeaderboardReply* reply)
{
    if (reply == nullptr || reply->entries == nullptr || reply->entries->Count() == 0)
        return;
    // A reply can be handled without a Refresh just before it, so the initialiser is ensured here
    // as well.
    ModeResultCache::StaticClass()->EnsureInitialized();
    ScreenTexts::Append(ModeResultCache::onlineList, reply->entries);
    Fill(reply->entries);
}

void OnlineLeaderboardPopup::LoginClicked() { LogInFor(this); }
void OnlineLeaderboardPopup::OnLoggedIn() { OnLoggedInFor(this); }

// Called with the server's answer to a request from RefreshPopup. A null answer changes nothing,
// so the popup stays unloaded and can ask again.
void LeaderboardAnswer::OnReply(OnlineReply* answer)
{
    if (answer == nullptr)
        return;
    LeaderboardReply* reply = JsonHelper::FromJson<LeaderboardReply>(answer->json);
    if (online)
    {
        // If no such popup is loaded any more, the reply is dropped and nothing reaches the cache
        // either.
        if (OnlineLeaderboardPopup* popup = OnlineLeaderboardPopup::FindLoaded())
            popup->OnLeaderboardReply(reply);
    }
    else if (ModeLeaderboardPopup* popup = ModeLeaderboardPopup::FindLoaded())
        popup->OnLeaderboardReply(reply);
}

// The figures come from the local user data at each opening, with no request to the server.
// Without a current track the labels keep their text.
void StatsPopup::Open()
{
    popup->Open();
    SoundShortcuts::PlayCueC();
    if (TrackProgress* track = ScreenTexts::CurrentTrack(AppData::get_Current()))
    {
        SetLabel(levelLabel, GameNames::kLabelLevelPrefix + std::to_string(track->level));
        SetLabel(timeLabel, GameNames::kLabelTimePrefix + std::to_string(track->totalSeconds));
        SetLabel(scoreLabel, GameNames::kLabelScorePrefix + std::to_string(track->totalScore));
    }
    if (SignedIn() && TE::Object::op_Implicit(loginButton))
        loginButton->SetActive(false);
}

void StatsPopup::Close()
{
    SoundShortcuts::PlayClick();
    popup->Close();
}

void StatsPopup::LoginClicked() { LogInFor(this); }

// Hides the button straight away, since the test in Open would take effect only at the next
// opening.
void StatsPopup::OnLoggedIn()
{
    if (TE::Object::op_Implicit(loginButton))
        loginButton->SetActive(false);
    AppData::SendProfile();
}

// Makes the classes and their members known by name. The names are text, so renaming a C++ member
// does not change them; OnLoggedIn and OnReply are also looked up by these names above.
void RegisterLeaderboards(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using GameNames::kNamespace;
    ClassBuilder<ModeLeaderboardRow>(game, kNamespace, "ModeLeaderboardRow")
        .Field("rankLabel", &ModeLeaderboardRow::rankLabel)
        .Field("nameLabel", &ModeLeaderboardRow::nameLabel)
        .Field("levelLabel", &ModeLeaderboardRow::levelLabel)
        .Field("timeLabel", &ModeLeaderboardRow::timeLabel)
        .Field("avatar", &ModeLeaderboardRow::avatar)
        .Field("flag", &ModeLeaderboardRow::flag)
        .Method("Setup", &ModeLeaderboardRow::Setup);
    ClassBuilder<OnlineLeaderboardRow>(game, kNamespace, "OnlineLeaderboardRow")
        .Field("rankLabel", &OnlineLeaderboardRow::rankLabel)
        .Field("nameLabel", &OnlineLeaderboardRow::nameLabel)
        .Field("winsLabel", &OnlineLeaderboardRow::winsLabel)
        .Field("lossesLabel", &OnlineLeaderboardRow::lossesLabel)
        .Field("pointsLabel", &OnlineLeaderboardRow::pointsLabel)
        .Field("avatar", &OnlineLeaderboardRow::avatar)
        .Field("flag", &OnlineLeaderboardRow::flag)
        .Method("Setup", &OnlineLeaderboardRow::Setup);
    ClassBuilder<PlayerBadge>(game, kNamespace, "PlayerBadge")
        .Field("placeholder", &PlayerBadge::placeholder)
        .Field("content", &PlayerBadge::content)
        .Field("nameLabel", &PlayerBadge::nameLabel)
        .Field("flag", &PlayerBadge::flag)
        .Method("Setup", &PlayerBadge::Setup);
    ClassBuilder<TopLevelRow>(game, kNamespace, "TopLevelRow")
        .Field("placeholder", &TopLevelRow::placeholder)
        .Field("content", &TopLevelRow::content)
        .Field("nameLabel", &TopLevelRow::nameLabel)
        .Field("levelLabel", &TopLevelRow::levelLabel)
        .Field("timeLabel", &TopLevelRow::timeLabel)
        .Field("avatar", &TopLevelRow::avatar)
        .Field("flag", &TopLevelRow::flag)
        .Method("Setup", &TopLevelRow::Setup);
    ClassBuilder<TopScoreRow>(game, kNamespace, "TopScoreRow")
        .Field("placeholder", &TopScoreRow::placeholder)
        .Field("content", &TopScoreRow::content)
        .Field("nameLabel", &TopScoreRow::nameLabel)
        .Field("scoreLabel", &TopScoreRow::scoreLabel)
        .Field("avatar", &TopScoreRow::avatar)
        .Field("flag", &TopScoreRow::flag)
        .Method("Setup", &TopScoreRow::Setup);
    ClassBuilder<LeaderboardRequest>(game, kNamespace, "LeaderboardRequest", RH::kSerializableRecord).Field("mode", &LeaderboardRequest::mode);
    // The class is not public, yet OnReply must be registered because the reply delegate is built
    // from it.
    ClassBuilder<LeaderboardAnswer>(game, kNamespace, "LeaderboardAnswer", TypeAttributes::NotPublic)
        .Field("online", &LeaderboardAnswer::online, FieldAttributes::Private)
        .Method("OnReply", &LeaderboardAnswer::OnReply);
    // Registers the members that both ranking popups have under the same names. A field added to
    // only one of them cannot go in here, as the body must compile for both.
    auto popupFields = [](auto& builder, auto* self) {
        using Self = std::remove_pointer_t<decltype(self)>;
        builder.Field("loadingIndicator", &Self::loadingIndicator)
            .Field("popup", &Self::popup)
            .Field("rowPrefab", &Self::rowPrefab)
            .Field("grid", &Self::grid)
            .Field("ownRow", &Self::ownRow)
            .Field("loginPrompt", &Self::loginPrompt)
            .Field("loaded", &Self::loaded, FieldAttributes::Private | FieldAttributes::NotSerialized)
            .Method("Open", &Self::Open)
            .Method("Refresh", &Self::Refresh)
            .Method("Close", &Self::Close)
            .Method("Fill", &Self::Fill)
            .Method("OnLeaderboardReply", &Self::OnLeaderboardReply)
            .Method("LoginClicked", &Self::LoginClicked)
            .Method("OnLoggedIn", &Self::OnLoggedIn);
        RegisterSingletonStatics<Self>(builder);
    };
    ClassBuilder<ModeLeaderboardPopup> mode(game, kNamespace, "ModeLeaderboardPopup");
    // The null pointer only tells the lambda the popup's type; it is never dereferenced.
    popupFields(mode, static_cast<ModeLeaderboardPopup*>(nullptr));
    ClassBuilder<OnlineLeaderboardPopup> online(game, kNamespace, "OnlineLeaderboardPopup");
    popupFields(online, static_cast<OnlineLeaderboardPopup*>(nullptr));
    ClassBuilder<StatsPopup> stats(game, kNamespace, "StatsPopup");
    stats.Field("popup", &StatsPopup::popup)
        .Field("levelLabel", &StatsPopup::levelLabel)
        .Field("timeLabel", &StatsPopup::timeLabel)
        .Field("scoreLabel", &StatsPopup::scoreLabel)
        .Field("loginButton", &StatsPopup::loginButton)
        .Method("Open", &StatsPopup::Open)
        .Method("Close", &StatsPopup::Close)
        .Method("LoginClicked", &StatsPopup::LoginClicked)
        .Method("OnLoggedIn", &StatsPopup::OnLoggedIn);
    RegisterSingletonStatics<StatsPopup>(stats);
}
} // namespace Game
