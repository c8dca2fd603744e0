/*
 * Turns the menus' button presses into a popup, a scene load or a change to the save, mostly after
 * a click sound. The home screen's track and online handlers set GameMode before they load a
 * scene, and the track scene's titles and rankings are chosen from that mode. Ranking replies
 * arrive through TrackRankAnswer, which looks for a panel only when a reply comes; ModeResultCache
 * keeps the replies for later panels. Calls that may destroy an object are followed by a new
 * op_Implicit test before its fields are read. RegisterMenuScreens declares the classes under the
 * names by which the reply handlers are found.
 */
#include "Scripts/Game/Screens/MenuScreens.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Screens/Ads.h"
#include "Scripts/Game/Screens/BoardHud.h"
#include "Scripts/Game/Screens/Leaderboards.h"
#include "Scripts/Game/Screens/LevelTable.h"
#include "Scripts/Game/Screens/PopupPanel.h"
#include "Scripts/Game/Screens/ScreenCounters.h"
#include "Scripts/Game/Screens/ScreenTexts.h"
#include "Scripts/Game/Screens/SettingsPopups.h"
#include "Scripts/Game/Screens/Shop.h"
#include "Scripts/Game/Screens/SocialServices.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/JsonHelper.h"
#include "Scripts/Game/Online/ChatPanel.h"
#include "Scripts/Game/Online/OnlineSession.h"
#include "Scripts/Game/Shell/SaveData.h"
#include "Scripts/Game/Shell/ShellUtilities.h"
#include "Scripts/Game/Shell/SoundManager.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"

#include <utility>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// Callers set GameMode first: the scene's title and ranking are chosen from GameMode::mode when
// its scripts start. The screen is measured at each press, not once at launch.
void LoadTrackScene()
{
    LoadScene(ScreenUtil::IsNotchedScreen() ? GameNames::kSceneTrackNotch : GameNames::kSceneTrack);
}

// The current mode's title (modes 0 to 2; another mode leaves the label as it is).
void ShowTrackTitle(Oxbel::UILabel* label)
{
    const int32_t mode = GameMode::mode;
    if (mode >= 0 && mode < 3)
        ScreenTexts::SetLabel(label, GameNames::kTrackTitles[mode]);
}

// Shared by both Back buttons, TrackHeader's and TrackScreen's. The placement is counted before
// the home load is asked for, so the count does not depend on what the load does to this scene's
// objects.
void CountHomeAndGoHome()
{
    AdsController::GetInstance()->CountPlacement(Tarnix::String::New(GameNames::kPlacementHome));
    LoadScene(GameNames::kSceneHome);
}
} // namespace

// --- HomeScreen ---------------------------------------------------------------------------------

void HomeScreen::Start()
{
    SoundShortcuts::PlayClear();
    SoundShortcuts::ResumeTheme();
    AdsController::GetInstance()->UpdateBanner(Tarnix::String::New(GameNames::kBannerKeyHome));
}

void HomeScreen::PlayTrack0()
{
    SoundShortcuts::PlayClick();
    GameMode::SetMode0();
    LoadTrackScene();
}

void HomeScreen::PlayTrack1()
{
    SoundShortcuts::PlayClick();
    GameMode::SetMode1();
    LoadTrackScene();
}

void HomeScreen::PlayTrack2()
{
    SoundShortcuts::PlayClick();
    GameMode::SetMode2();
    LoadTrackScene();
}

// Mode 3 lies outside the three tracks, so ShowTrackTitle leaves a label alone for it. The notch
// test is repeated here because LoadTrackScene knows only the track pair of scenes.
void HomeScreen::PlayOnline()
{
    SoundShortcuts::PlayClick();
    GameMode::SetMode3();
    LoadScene(ScreenUtil::IsNotchedScreen() ? GameNames::kSceneOnlineMenuNotch : GameNames::kSceneOnlineMenu);
}

void HomeScreen::OpenSettings()
{
    SoundShortcuts::PlayClick();
    MenuSettingsPopup::GetInstance()->Open();
}

void HomeScreen::OpenMoreGames()
{
    SoundShortcuts::PlayClick();
    MoreGamesPopup::GetInstance()->Open();
}

void HomeScreen::OpenShop()
{
    SoundShortcuts::PlayClick();
    ShopPopup::GetInstance()->Open();
}

void HomeScreen::OpenFriends()
{
    SoundShortcuts::PlayClick();
    // With no such popup loaded the press ends at the click sound.
    if (OnlineUsersPopup* popup = OnlineUsersPopup::FindLoaded())
        popup->Open();
}

void HomeScreen::OpenLeaderboardService()
{
    SoundShortcuts::PlayClick();
    GameCenterManager::ShowLeaderboards();
}

// --- TrackHeader --------------------------------------------------------------------------------

void TrackHeader::Start()
{
    // Read once, at start: a later change of GameMode::mode does not reach this label.
    ShowTrackTitle(titleLabel);
    SoundShortcuts::ResumeTheme();
    AdsController::GetInstance()->UpdateBanner(Tarnix::String::New(GameNames::kBannerKeyTrack));
}

void TrackHeader::Back()
{
    SoundShortcuts::PlayClick();
    CountHomeAndGoHome();
}

void TrackHeader::OpenStats()
{
    SoundShortcuts::PlayClick();
    StatsPopup::GetInstance()->Open();
}

// --- TrackRankPanel -----------------------------------------------------------------------------

void TrackRankPanel::Start()
{
    // ShowTopList sets this flag, and only for a list with entries, so after an empty reply the
    // next panel asks the server again.
    if (ModeResultCache::GetModeFlag())
    {
        // The cached list takes the same path as a fresh one; it is merely stored and flagged once
        // more.
        if (LeaderboardReply* top = ModeResultCache::GetTopList())
            ShowTopList(top);
        // The own rank may still be missing, since the flag needs only the top list. The panel is
        // tested too, because the row set-ups in ShowTopList can end it and ShowOwnRank reads its
        // fields.
        if (OwnRankReply* own = ModeResultCache::GetOwnRank(); own != nullptr && TE::Object::op_Implicit(this))
            ShowOwnRank(own);
    }
    else
    {
        using Reply = OnlineSession::ReplyCallback;
        // One object takes both replies. It holds no pointer to this panel, so a reply that
        // outlives the panel goes to the one then loaded, or to none.
        auto* answer = NewRecord<TrackRankAnswer>();
        for (const auto& [event, handler] : {std::pair{GameNames::kEventTopLevels, "OnTopList"}, std::pair{GameNames::kEventOwnRank, "OnOwnRank"}})
        {
            auto* request = NewRecord<LeaderboardRequest>();
            request->mode = GameMode::mode;
            // The handler is found by its registered name and its single parameter. A rename has
            // to be made here and in RegisterMenuScreens alike.
            auto* reply = static_cast<Reply*>(Tarnix::Delegate::Create(Reply::StaticClass(), answer, TrackRankAnswer::StaticClass()->FindOwnMethod(handler, 1)));
            OnlineSession::Emit(Tarnix::String::New(event), request, reply);
        }
    }
    // Reached on both paths, so the cue does not wait for a reply.
    SoundShortcuts::PlayCueC();
}

// Takes the first entry as the leader, for row one and the badge, and the second, if there is one,
// for row two. With one entry, Lea, row one and the badge show Lea and row two keeps what it had.
// A null or empty reply returns before the cache, so an earlier good list stays.
void TrackRankPanel::ShowTopList(LeaderboardReply* reply)
{
    if (reply == nullptr || reply->entries == nullptr || reply->entries->Count() == 0)
        return;
    // Stored before the rows are touched: should a set-up end the panel, the next panel still
    // finds the list.
    ModeResultCache::SetTopList(reply);
    // The rows' set-ups start picture downloads: the panel and the list are looked at again.
    AppData* leader = (*reply->entries)[0];
    if (TE::Object::op_Implicit(levelRow1))
        levelRow1->Setup(leader);
    // The order of the tests matters: the panel must be live before its levelRow2 is read.
    if (reply->entries->Count() > 1 && TE::Object::op_Implicit(this) && TE::Object::op_Implicit(levelRow2))
        levelRow2->Setup((*reply->entries)[1]);
    // The leader was taken before the set-ups, so the badge names the same player as row one.
    if (TE::Object::op_Implicit(this) && TE::Object::op_Implicit(leaderBadge))
        leaderBadge->Setup(leader->countryCode, leader->userName);
    Collector::StoreReference(&ModeResultCache::highlightedRecord, leader);
    // Set without a test of the panel, so the reply counts as cached even when a set-up has ended
    // it.
    ModeResultCache::SetModeFlag(true);
}

// Caches a reply even when it has no entry; the row then keeps its text. The mode flag is left
// alone, so an own rank without a top list does not stop the next panel from asking for both.
void TrackRankPanel::ShowOwnRank(OwnRankReply* reply)
{
    if (reply == nullptr)
        return;
    ModeResultCache::SetOwnRank(reply);
    if (reply->entry != nullptr && TE::Object::op_Implicit(scoreRow))
        scoreRow->Setup(reply->entry);
}

void TrackRankPanel::OpenLeaderboard()
{
    SoundShortcuts::PlayClick();
    ModeLeaderboardPopup::GetInstance()->Open();
}

void TrackRankPanel::OpenCharacterSelect()
{
    SoundShortcuts::PlayClick();
    SkinChoicePopup::GetInstance()->Open();
}

// Parses the text, then offers it to the panel loaded at this moment. With none loaded the reply
// is dropped and not cached, so the next panel asks again.
void TrackRankAnswer::OnTopList(OnlineReply* answer)
{
    if (answer == nullptr)
        return;
    LeaderboardReply* reply = JsonHelper::FromJson<LeaderboardReply>(answer->json);
    if (TrackRankPanel* panel = TrackRankPanel::FindLoaded())
        panel->ShowTopList(reply);
}

// Looks for the panel by itself, as OnTopList does, because the scene may change between the two
// replies.
void TrackRankAnswer::OnOwnRank(OnlineReply* answer)
{
    if (answer == nullptr)
        return;
    OwnRankReply* reply = JsonHelper::FromJson<OwnRankReply>(answer->json);
    if (TrackRankPanel* panel = TrackRankPanel::FindLoaded())
        panel->ShowOwnRank(reply);
}

// --- TrackScreen --------------------------------------------------------------------------------

void TrackScreen::Start() { ShowTrackTitle(titleLabel); }

void TrackScreen::Back()
{
    SoundShortcuts::PlayClick();
    CountHomeAndGoHome();
}

void TrackScreen::Play()
{
    SoundShortcuts::PlayClick();
    // With 130 levels, a track at level 130 still opens the board and one at 131 the completed
    // scene. A null track opens the board too.
    TrackProgress* track = ScreenTexts::CurrentTrack(AppData::get_Current());
    LoadScene(track != nullptr && track->level > LevelTable::kLevelCount ? GameNames::kSceneTrackComplete : GameNames::kSceneBoard);
}

void TrackScreen::Click() { SoundShortcuts::PlayClick(); }

// --- the tutorial and the skins -------------------------------------------------------------------

void TutorialScreen::Start() { AdsController::GetInstance()->UpdateBanner(Tarnix::String::New("")); }

// The flag is saved before the load, so from now on SkinChoicePopup::Play leads to the board and
// not back here.
void TutorialScreen::Finish()
{
    SoundShortcuts::PlayClick();
    SaveData::SetTutorialDone();
    LoadScene(GameNames::kSceneBoard);
}

void SkinItem::Refresh()
{
    const bool owned = AppData::OwnsSkin(skin);
    if (TE::Object::op_Implicit(lockMark))
        lockMark->SetActive(!owned);
    // Both conditions count: a skin saved as the one in use but not owned shows its lock and no
    // mark.
    if (TE::Object::op_Implicit(selectedMark))
        selectedMark->SetActive(owned && skin == SaveData::Root()->skin);
}

void SkinItem::OnClick()
{
    // Leaves before the click sound, so a locked skin stays silent and nothing is saved.
    if (!AppData::OwnsSkin(skin))
        return;
    SoundShortcuts::PlayClick();
    SaveData::SetSkin(skin);
    // The popup clears the marks of its whole list, this item's included, and the item's own comes
    // back below. The other order would leave no mark at all.
    if (SkinChoicePopup* popup = SkinChoicePopup::FindLoaded())
        popup->HideMarks();
    if (TE::Object::op_Implicit(this) && TE::Object::op_Implicit(selectedMark))
        selectedMark->SetActive(true);
}

void SkinItem::HideMark()
{
    if (TE::Object::op_Implicit(selectedMark))
        selectedMark->SetActive(false);
}

namespace
{
// Each live item in list order; the list is read again each turn (an item's call may change it).
template<class Action>
void ForEachItem(SkinChoicePopup* popup, Action action)
{
    // The popup is tested before its list is read, so a popup that an action destroys ends the
    // loop. A null list gives no turns, and dead items are passed over.
    for (int32_t i = 0; TE::Object::op_Implicit(popup) && popup->skinItems != nullptr && i < popup->skinItems->Count(); ++i)
        if (SkinItem* item = (*popup->skinItems)[i]; TE::Object::op_Implicit(item))
            action(item);
}
} // namespace

void SkinChoicePopup::Open()
{
    popup->Open();
    SoundShortcuts::PlayCueC();
    // Done at each opening, since a purchase or another choice may have changed the locks and
    // marks.
    ForEachItem(this, [](SkinItem* item) { item->Refresh(); });
}

void SkinChoicePopup::Close()
{
    SoundShortcuts::PlayClick();
    popup->Close();
}

void SkinChoicePopup::Play()
{
    SoundShortcuts::PlayClick();
    // The mode is not touched here; the one set earlier stays in force for the board.
    LoadScene(SaveData::Root()->tutorialDone ? GameNames::kSceneBoard : GameNames::kSceneTutorial);
}

void SkinChoicePopup::HideMarks()
{
    ForEachItem(this, [](SkinItem* item) { item->HideMark(); });
}

// Singletons get a named builder, because RegisterSingletonStatics adds to it afterwards. The
// other three classes are each declared in one chained expression.
void RegisterMenuScreens(Tarnix::Image* game)
{
    using namespace Tarnix;
    using GameNames::kNamespace;
    // Given to the Start methods; the other methods keep the builder's default access.
    constexpr uint16_t kPrivate = MethodAttributes::Private;
    ClassBuilder<HomeScreen> home(game, kNamespace, "HomeScreen");
    home.Method("Start", &HomeScreen::Start, kPrivate)
        .Method("PlayTrack0", &HomeScreen::PlayTrack0)
        .Method("PlayTrack1", &HomeScreen::PlayTrack1)
        .Method("PlayTrack2", &HomeScreen::PlayTrack2)
        .Method("PlayOnline", &HomeScreen::PlayOnline)
        .Method("OpenSettings", &HomeScreen::OpenSettings)
        .Method("OpenMoreGames", &HomeScreen::OpenMoreGames)
        .Method("OpenShop", &HomeScreen::OpenShop)
        .Method("OpenFriends", &HomeScreen::OpenFriends)
        .Method("OpenLeaderboardService", &HomeScreen::OpenLeaderboardService);
    RegisterSingletonStatics<HomeScreen>(home);
    ClassBuilder<TrackHeader> header(game, kNamespace, "TrackHeader");
    header.Field("titleLabel", &TrackHeader::titleLabel)
        .Method("Start", &TrackHeader::Start, kPrivate)
        .Method("Back", &TrackHeader::Back)
        .Method("OpenStats", &TrackHeader::OpenStats);
    RegisterSingletonStatics<TrackHeader>(header);
    ClassBuilder<TrackRankPanel> panel(game, kNamespace, "TrackRankPanel");
    panel.Field("levelRow1", &TrackRankPanel::levelRow1)
        .Field("levelRow2", &TrackRankPanel::levelRow2)
        .Field("scoreRow", &TrackRankPanel::scoreRow)
        .Field("leaderBadge", &TrackRankPanel::leaderBadge)
        .Method("Start", &TrackRankPanel::Start, kPrivate)
        .Method("ShowTopList", &TrackRankPanel::ShowTopList)
        .Method("ShowOwnRank", &TrackRankPanel::ShowOwnRank)
        .Method("OpenLeaderboard", &TrackRankPanel::OpenLeaderboard)
        .Method("OpenCharacterSelect", &TrackRankPanel::OpenCharacterSelect);
    RegisterSingletonStatics<TrackRankPanel>(panel);
    // The two method names are those TrackRankPanel::Start looks up for its delegates.
    ClassBuilder<TrackRankAnswer>(game, kNamespace, "TrackRankAnswer", TypeAttributes::NotPublic)
        .Method("OnTopList", &TrackRankAnswer::OnTopList)
        .Method("OnOwnRank", &TrackRankAnswer::OnOwnRank);
    ClassBuilder<TrackScreen> track(game, kNamespace, "TrackScreen");
    track.Field("titleLabel", &TrackScreen::titleLabel)
        .Method("Start", &TrackScreen::Start, kPrivate)
        .Method("Back", &TrackScreen::Back)
        .Method("Play", &TrackScreen::Play)
        .Method("Click", &TrackScreen::Click);
    RegisterSingletonStatics<TrackScreen>(track);
    ClassBuilder<TutorialScreen>(game, kNamespace, "TutorialScreen")
        .Method("Start", &TutorialScreen::Start, kPrivate)
        .Method("Finish", &TutorialScreen::Finish);
    ClassBuilder<SkinItem>(game, kNamespace, "SkinItem")
        .Field("skin", &SkinItem::skin)
        .Field("selectedMark", &SkinItem::selectedMark)
        .Field("lockMark", &SkinItem::lockMark)
        .Method("Refresh", &SkinItem::Refresh)
        .Method("OnClick", &SkinItem::OnClick)
        .Method("HideMark", &SkinItem::HideMark);
    // Called for its effect, as the result is dropped: the list's class is asked for before
    // skinItems, a field of that type, is declared.
    List<SkinItem*>::StaticClass();
    ClassBuilder<SkinChoicePopup> skins(game, kNamespace, "SkinChoicePopup");
    skins.Field("popup", &SkinChoicePopup::popup)
        .Field("skinItems", &SkinChoicePopup::skinItems)
        .Method("Open", &SkinChoicePopup::Open)
        .Method("Close", &SkinChoicePopup::Close)
        .Method("Play", &SkinChoicePopup::Play)
        .Method("HideMarks", &SkinChoicePopup::HideMarks);
    RegisterSingletonStatics<SkinChoicePopup>(skins);
}
} // namespace Game
