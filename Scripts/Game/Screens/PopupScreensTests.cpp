// The popups and the board's screens on the scripted clock: the popup panel's tweeners and its
// delayed hide, the HUD's counts and seconds, the pause popup's time scale, the game-over and
// level-cleared screens with their labels, records and scene loads, the settings switches with
// their preferences and knob slides, the message popup's actions and the store-link popup's
// delayed opening.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/Board/BoardLinks.h"
#include "Scripts/Game/Board/GameFlow.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/Board/ScoreKeeper.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/GameTestScripts.h"
#include "Scripts/Game/Screens/BoardHud.h"
#include "Scripts/Game/Screens/EndScreens.h"
#include "Scripts/Game/Screens/GameConfig.h"
#include "Scripts/Game/Screens/Leaderboards.h"
#include "Scripts/Game/Screens/LevelTable.h"
#include "Scripts/Game/Screens/PopupPanel.h"
#include "Scripts/Game/Screens/ScreenCounters.h"
#include "Scripts/Game/Screens/ScreenTestSupport.h"
#include "Scripts/Game/Screens/SettingsPopups.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/DelayedTask.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/tweens/UITweener.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"

#include <gtest/gtest.h>

namespace PopupScreensTest
{
using namespace GameTest;
using Game::PopupPanel;

bool Shown(Oxbel::UITweener* tween)
{
    return tween->GetGameObject()->GetActiveSelf();
}

// --- the popup panel ----------------------------------------------------------------------------

class PopupPanelTests : public ScreenFixture
{
};

TEST_F(PopupPanelTests, OnlyTheMoveTweenerPlaysWhenBothAreSetAndTheBackdropAloneWithNeither)
{
    PopupPanel* both = Popup("Both", true, true);
    both->Open();
    EXPECT_TRUE(both->IsOpen());
    EXPECT_TRUE(Shown(both->moveTween));
    EXPECT_TRUE(both->moveTween->GetEnabled());
    EXPECT_FALSE(Shown(both->scaleTween)) << "the scale tweener's object stays as it was";
    EXPECT_EQ(1.0f, both->backdropTween->GetStepPerSecond() > 0 ? 1.0f : -1.0f) << "played forwards";

    PopupPanel* scaled = Popup("Scaled", false, true);
    scaled->Open();
    EXPECT_TRUE(Shown(scaled->scaleTween)) << "the scale tweener without a move";

    PopupPanel* bare = Popup("Bare", false, false);
    bare->Open();
    EXPECT_TRUE(bare->IsOpen());
    bare->Close();
    EXPECT_EQ(Oxbel::PlayDirection::Reverse, bare->backdropTween->GetDirection());
    Frames(12);
    EXPECT_FALSE(bare->IsOpen());
    for (const std::string& line : Logged())
        EXPECT_NE(0u, line.rfind("exception", 0)) << line;
}

TEST_F(PopupPanelTests, IsOpenStaysTrueUntilTheHideRunsAThirdOfASecondAfterClose)
{
    PopupPanel* panel = Popup("Panel");
    panel->Open();
    Frames(10);
    panel->Close();
    EXPECT_EQ(Oxbel::PlayDirection::Reverse, panel->moveTween->GetDirection());
    // 0.3 s are nine frames of 1/30 s; the delayed task starts on the next frame.
    Frames(8);
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_TRUE(Shown(panel->moveTween));
    Frames(3);
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_FALSE(Shown(panel->moveTween)) << "the content goes with the root";
}

TEST_F(PopupPanelTests, AnOpenWithinTheHideDelayCancelsTheHideAndStaysOpen)
{
    PopupPanel* panel = Popup("Panel");
    panel->Open();
    Frames(2);
    panel->Close();
    Frames(4);
    panel->Open();
    Frames(30);
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_TRUE(Shown(panel->moveTween));
    EXPECT_EQ(Oxbel::PlayDirection::Forward, panel->moveTween->GetDirection());
    // A second close still hides.
    panel->Close();
    Frames(12);
    EXPECT_FALSE(panel->IsOpen());
}

TEST_F(PopupPanelTests, TheHideOfADestroyedPanelTouchesNothing)
{
    PopupPanel* panel = Popup("Panel");
    panel->Open();
    panel->Close();
    TE::GameObject* root = panel->backdropTween->GetGameObject();
    TE::Object::DestroyImmediate(panel->GetGameObject());
    Frames(12);
    EXPECT_TRUE(root->GetActiveSelf());
    EXPECT_TRUE(Errors().empty());
}

// --- the HUD and the pause popup ------------------------------------------------------------------

class BoardHudTests : public ScreenFixture
{
protected:
    Game::MonsterCounter* Hud()
    {
        TE::GameObject* object = NewObject("Hud");
        auto* hud = object->AddComponent<Game::MonsterCounter>();
        Tarnix::Collector::StoreReference(&hud->levelLabel, Label("Level"));
        Tarnix::Collector::StoreReference(&hud->monstersLabel, Label("Monsters"));
        return hud;
    }
};

TEST_F(BoardHudTests, TheHudShowsTheLevelOfTheTrackAndCountsMonstersDownThroughTheBoardsLink)
{
    Game::AppData::get_Current()->track0->level = 7;
    NewObject("Level")->AddComponent<Game::LevelHost>();
    Frame();
    Game::MonsterCounter* hud = Hud();
    Frame();
    const int32_t monsters = Game::LevelTable::Find(7)->monsterCount;
    EXPECT_EQ("7 / 130", Text(hud->levelLabel));
    EXPECT_EQ(std::to_string(monsters), Text(hud->monstersLabel));
    EXPECT_EQ(monsters, hud->monstersLeft);
    Game::LinkMonsterKilled(false);
    Game::LinkMonsterKilled(false);
    EXPECT_EQ(monsters - 2, hud->monstersLeft);
    EXPECT_EQ(std::to_string(monsters - 2), Text(hud->monstersLabel));
}

TEST_F(BoardHudTests, InOnlineModeTheHudShowsNoCountsAndKeepsItsMonsters)
{
    Game::GameMode::SetMode3();
    Game::MonsterCounter* hud = Hud();
    hud->monstersLeft = 5;
    Frames(40);
    EXPECT_EQ("", Text(hud->levelLabel));
    EXPECT_EQ("", Text(hud->monstersLabel));
    EXPECT_EQ(0, hud->elapsedSeconds) << "no seconds counted";
    hud->OnMonsterKilled();
    EXPECT_EQ(5, hud->monstersLeft);
}

TEST_F(BoardHudTests, TheSecondsStandWhileTimeIsStopped)
{
    Game::MonsterCounter* hud = Hud();
    Frames(32);
    EXPECT_EQ(1, hud->elapsedSeconds);
    TE::Time::SetTimeScale(0.0f);
    Frames(90);
    EXPECT_EQ(1, hud->elapsedSeconds);
    TE::Time::SetTimeScale(1.0f);
    Frames(32);
    EXPECT_EQ(2, hud->elapsedSeconds);
}

TEST_F(BoardHudTests, EachPauseButtonSetsTimeRunningAgainBeforeItsSceneLoad)
{
    struct Case
    {
        void (Game::PausePopup::*button)();
        const char* scene;
    };
    const Case cases[] = {
        {&Game::PausePopup::Resume, nullptr},
        {&Game::PausePopup::GoHome, GameNames::kSceneHome},
        {&Game::PausePopup::BackToTrack, GameNames::kSceneTrack},
    };
    platform.screenWidth = 1125;
    platform.screenHeight = 2436;
    auto* pause = NewObject("Pause")->AddComponent<Game::PausePopup>();
    Tarnix::Collector::StoreReference(&pause->popup, Popup("PausePanel"));
    for (const Case& c : cases)
    {
        pause->Open();
        EXPECT_EQ(0.0f, TE::Time::GetTimeScale());
        EXPECT_TRUE(pause->popup->IsOpen());
        ClearLog();
        (pause->*c.button)();
        EXPECT_EQ(1.0f, TE::Time::GetTimeScale());
        EXPECT_EQ(1, Sounds(GameNames::kClipClick));
        const std::vector<std::string> loads = TakeLoads();
        if (c.scene == nullptr)
            EXPECT_TRUE(loads.empty());
        else
            EXPECT_EQ(std::vector<std::string>{c.scene}, loads) << "the normal track scene, also on a notched screen";
        Frames(12);
    }
}

// --- the game-over screen -----------------------------------------------------------------------

class GameOverTests : public ScreenFixture
{
protected:
    Game::GameOverPopup* Screen()
    {
        auto* screen = NewObject("GameOver")->AddComponent<Game::GameOverPopup>();
        Tarnix::Collector::StoreReference(&screen->popup, Popup("GameOverPanel"));
        Tarnix::Collector::StoreReference(&screen->scoreLabel, Label("Score"));
        Tarnix::Collector::StoreReference(&screen->timeLabel, Label("Time"));
        auto* row = NewObject("Best")->AddComponent<Game::ModeLeaderboardRow>();
        Tarnix::Collector::StoreReference(&row->rankLabel, Label("Rank"));
        Tarnix::Collector::StoreReference(&row->nameLabel, Label("Name"));
        Tarnix::Collector::StoreReference(&screen->bestRow, row);
        return screen;
    }
};

TEST_F(GameOverTests, TheBoardsGameOverOpensTheScreenWithScoreAndSecondsAndFreezesTheSeconds)
{
    auto* hud = NewObject("Hud")->AddComponent<Game::MonsterCounter>();
    Game::GameOverPopup* screen = Screen();
    Frames(65);
    Game::ScoreKeeper::get_Instance()->total = 240;
    ClearLog();
    Game::LinkGameOver();
    EXPECT_TRUE(screen->popup->IsOpen());
    EXPECT_EQ(1, Sounds(GameNames::kClipGameOverScreen));
    EXPECT_EQ("Score 240", Text(screen->scoreLabel));
    EXPECT_EQ("Time 2", Text(screen->timeLabel));
    EXPECT_FALSE(screen->bestRow->GetGameObject()->GetActiveSelf()) << "no highlighted record: the best row hidden";
    EXPECT_EQ(1, Game::StoreRatingTrigger::finishedGames);
    Frames(60);
    EXPECT_EQ(2, hud->elapsedSeconds) << "the end screen stops the counter";
}

TEST_F(GameOverTests, AHighlightedRecordFillsTheBestRowRankedFirst)
{
    Game::GameOverPopup* screen = Screen();
    Game::AppData* leader = Game::AppData::NewEmpty();
    Tarnix::Collector::StoreReference(&leader->userName, Tarnix::String::New("Ada"));
    // The cache's statics start in its type initializer, which must run before the record is set
    // (as the ranking's fill does through the cache), not after it.
    Game::ModeResultCache::StaticClass()->EnsureInitialized();
    Tarnix::Collector::StoreReference(&Game::ModeResultCache::highlightedRecord, leader);
    Frame();
    screen->Open();
    EXPECT_TRUE(screen->bestRow->GetGameObject()->GetActiveSelf());
    EXPECT_EQ("1", Text(screen->bestRow->rankLabel));
    EXPECT_EQ("Ada", Text(screen->bestRow->nameLabel));
}

TEST_F(GameOverTests, PlayAgainLoadsTheBoardAndHomeClearsTheModesFlag)
{
    Game::GameOverPopup* screen = Screen();
    Frame();
    Game::ModeResultCache::SetModeFlag(true);
    ClearLog();
    screen->PlayAgain();
    EXPECT_EQ(std::vector<std::string>{GameNames::kSceneBoard}, TakeLoads());
    EXPECT_TRUE(Game::ModeResultCache::GetModeFlag());
    screen->GoHome();
    EXPECT_EQ(std::vector<std::string>{GameNames::kSceneHome}, TakeLoads());
    EXPECT_FALSE(Game::ModeResultCache::GetModeFlag());
}

// --- the level-cleared screen -------------------------------------------------------------------

class LevelClearedTests : public ScreenFixture
{
protected:
    Game::LevelClearedScreen* Screen()
    {
        auto* screen = NewObject("LevelCleared")->AddComponent<Game::LevelClearedScreen>();
        Tarnix::Collector::StoreReference(&screen->popup, Popup("LevelClearedPanel"));
        Tarnix::Collector::StoreReference(&screen->scoreLabel, Label("Score"));
        Tarnix::Collector::StoreReference(&screen->timeLabel, Label("Time"));
        return screen;
    }
};

TEST_F(LevelClearedTests, AClearedLevelIsAddedToTheTrackAndNextPlaysTheFollowingLevel)
{
    auto* hud = NewObject("Hud")->AddComponent<Game::MonsterCounter>();
    Game::LevelClearedScreen* screen = Screen();
    Frames(100);
    Game::ScoreKeeper::get_Instance()->total = 64;
    ClearLog();
    Game::LinkLevelCleared();
    EXPECT_TRUE(screen->popup->IsOpen());
    EXPECT_EQ(1, Sounds(GameNames::kClipLevelClearedScreen));
    EXPECT_EQ("Score 64", Text(screen->scoreLabel));
    EXPECT_EQ("Time 3", Text(screen->timeLabel));
    Game::TrackProgress* track = Game::AppData::get_Current()->track0;
    EXPECT_EQ(2, track->level);
    EXPECT_EQ(3, track->totalSeconds);
    EXPECT_EQ(64, track->totalScore);
    EXPECT_EQ(1, Game::StoreRatingTrigger::finishedGames);
    Frames(60);
    EXPECT_EQ(3, hud->elapsedSeconds);
    TakeLoads();
    screen->Next();
    EXPECT_EQ(std::vector<std::string>{GameNames::kSceneBoard}, TakeLoads());
    EXPECT_EQ(0, Game::GameMode::mode);
}

TEST_F(LevelClearedTests, ClearingLevel130LeadsBackToTheTrackScene)
{
    Game::AppData::get_Current()->track0->level = 130;
    Game::LevelClearedScreen* screen = Screen();
    Frame();
    screen->Open();
    EXPECT_EQ(131, Game::AppData::get_Current()->track0->level);
    TakeLoads();
    screen->Next();
    EXPECT_EQ(std::vector<std::string>{GameNames::kSceneTrack}, TakeLoads());
    screen->Home();
    EXPECT_EQ(std::vector<std::string>{GameNames::kSceneHome}, TakeLoads());
}

TEST_F(LevelClearedTests, InOnlineModeNextDoesNothing)
{
    Game::LevelClearedScreen* screen = Screen();
    Frame();
    Game::GameMode::SetMode3();
    TakeLoads();
    screen->Next();
    EXPECT_TRUE(TakeLoads().empty());
}

// --- the settings popups ------------------------------------------------------------------------

class SettingsTests : public ScreenFixture
{
protected:
    Game::GameSettingsPopup* Settings()
    {
        auto* settings = NewObject("Settings")->AddComponent<Game::GameSettingsPopup>();
        Tarnix::Collector::StoreReference(&settings->popup, Popup("SettingsPanel"));
        Tarnix::Collector::StoreReference(&settings->musicKnob, Sprite("Music knob"));
        Tarnix::Collector::StoreReference(&settings->soundKnob, Sprite("Sound knob"));
        return settings;
    }
    static int Pref(const char* key) { return TE::PlayerPrefs::GetInt(Tarnix::String::New(key), -1); }
    static std::string SpriteOf(Oxbel::UISprite* knob) { return Utf8(knob->GetSpriteName()); }
    static float X(Oxbel::UISprite* knob) { return knob->GetTransform()->GetLocalPosition().x; }
};

TEST_F(SettingsTests, OpeningPausesTheBoardAndPlacesEachKnobByItsSwitch)
{
    TE::PlayerPrefs::SetInt(Tarnix::String::New(GameNames::kPrefMusic), 1);
    TE::PlayerPrefs::SetInt(Tarnix::String::New(GameNames::kPrefSound), 0);
    Game::GameSettingsPopup* settings = Settings();
    Frame();
    settings->Open();
    EXPECT_EQ(Game::PlayState::kPaused, Game::PlayState::state);
    EXPECT_EQ(1, Sounds(GameNames::kClipPopup));
    EXPECT_EQ(50.0f, X(settings->musicKnob));
    EXPECT_EQ(GameNames::kKnobOnSprite, SpriteOf(settings->musicKnob));
    EXPECT_EQ(-46.0f, X(settings->soundKnob));
    EXPECT_EQ(GameNames::kKnobOffSprite, SpriteOf(settings->soundKnob));
    ClearLog();
    settings->Resume();
    EXPECT_EQ(2, Sounds(GameNames::kClipClick)) << "Resume clicks, then Close clicks";
    EXPECT_EQ(Game::PlayState::kPlaying, Game::PlayState::state);
}

TEST_F(SettingsTests, SwitchingMusicOffStoresAtOnceAndTheKnobsSpriteFollowsItsSlide)
{
    TE::PlayerPrefs::SetInt(Tarnix::String::New(GameNames::kPrefMusic), 1);
    Game::GameSettingsPopup* settings = Settings();
    Frame();
    settings->Open();
    ClearLog();
    settings->ToggleMusic();
    EXPECT_EQ(0, Pref(GameNames::kPrefMusic)) << "the preference at once";
    EXPECT_TRUE(std::find(Logged().begin(), Logged().end(), std::string("log: ") + GameNames::kLogMutedMusic + GameNames::kTrackTheme) != Logged().end())
        << "the theme asked for with music off";
    EXPECT_EQ(GameNames::kKnobOnSprite, SpriteOf(settings->musicKnob));
    Frames(3);
    EXPECT_EQ(GameNames::kKnobOnSprite, SpriteOf(settings->musicKnob)) << "mid-slide";
    EXPECT_GT(X(settings->musicKnob), -46.0f);
    EXPECT_LT(X(settings->musicKnob), 50.0f);
    Frames(6);
    EXPECT_EQ(GameNames::kKnobOffSprite, SpriteOf(settings->musicKnob));
    EXPECT_EQ(-46.0f, X(settings->musicKnob));
    // And back on: the preference 1 at once.
    settings->ToggleMusic();
    EXPECT_EQ(1, Pref(GameNames::kPrefMusic));
    Frames(9);
    EXPECT_EQ(GameNames::kKnobOnSprite, SpriteOf(settings->musicKnob));
    EXPECT_EQ(50.0f, X(settings->musicKnob));
}

TEST_F(SettingsTests, ReopenedBeforeTheSlideEndsThePopupShowsTheNewState)
{
    TE::PlayerPrefs::SetInt(Tarnix::String::New(GameNames::kPrefSound), 1);
    Game::GameSettingsPopup* settings = Settings();
    Frame();
    settings->Open();
    settings->ToggleSound();
    EXPECT_EQ(0, Pref(GameNames::kPrefSound));
    Frames(2);
    settings->Close();
    settings->Open();
    EXPECT_EQ(GameNames::kKnobOffSprite, SpriteOf(settings->soundKnob));
    Frames(10);
    EXPECT_EQ(GameNames::kKnobOffSprite, SpriteOf(settings->soundKnob));
    EXPECT_EQ(-46.0f, X(settings->soundKnob));
}

TEST_F(SettingsTests, BackToTrackLoadsTheTrackSceneOfTheScreensShape)
{
    struct Case
    {
        int width, height;
        const char* scene;
    };
    const Case cases[] = {{1125, 2436, GameNames::kSceneTrackNotch}, {750, 1334, GameNames::kSceneTrack}};
    Game::GameSettingsPopup* settings = Settings();
    Frame();
    for (const Case& c : cases)
    {
        platform.screenWidth = c.width;
        platform.screenHeight = c.height;
        TakeLoads();
        settings->BackToTrack();
        EXPECT_EQ(std::vector<std::string>{c.scene}, TakeLoads()) << c.width << " x " << c.height;
    }
}

TEST_F(SettingsTests, TheMenuPopupShowsTheProfileOptionsCheck)
{
    auto* menu = NewObject("Menu settings")->AddComponent<Game::MenuSettingsPopup>();
    Tarnix::Collector::StoreReference(&menu->popup, Popup("MenuPanel"));
    Tarnix::Collector::StoreReference(&menu->musicKnob, Sprite("Music knob"));
    Tarnix::Collector::StoreReference(&menu->soundKnob, Sprite("Sound knob"));
    TE::GameObject* check = NewObject("Check");
    Tarnix::Collector::StoreReference(&menu->optionCheck, check);
    Frame();
    Game::AppData::SetProfileOption(false);
    menu->Open();
    EXPECT_FALSE(check->GetActiveSelf());
    Game::AppData::SetProfileOption(true);
    menu->Open();
    EXPECT_TRUE(check->GetActiveSelf());
    EXPECT_EQ(0, Game::PlayState::state) << "the menu's popup pauses no board";
}

// --- the message and store-link popups ----------------------------------------------------------

class MessageTests : public ScreenFixture
{
protected:
    static Game::Callback* Action(const char* name)
    {
        return static_cast<Game::Callback*>(NewDelegate(Game::Callback::StaticClass(), Recorder::New(name), Recorder::StaticClass(), "Call", 0));
    }
    Game::MessagePopup* Message()
    {
        auto* message = NewObject("Message")->AddComponent<Game::MessagePopup>();
        Tarnix::Collector::StoreReference(&message->popup, Popup("MessagePanel"));
        Tarnix::Collector::StoreReference(&message->titleLabel, Label("Title"));
        Tarnix::Collector::StoreReference(&message->messageLabel, Label("Text"));
        Tarnix::Collector::StoreReference(&message->yesButton, NewObject("Yes"));
        Tarnix::Collector::StoreReference(&message->noButton, NewObject("No"));
        return message;
    }
};

TEST_F(MessageTests, AShowWithNullActionsKeepsTheEarlierOnes)
{
    Game::MessagePopup* message = Message();
    Frame();
    Take();
    message->Show(Tarnix::String::New("Title"), Tarnix::String::New("Sure?"), Action("yes"), Action("no"));
    message->Show(Tarnix::String::New("Again"), Tarnix::String::New("Really?"), nullptr, nullptr);
    EXPECT_EQ("Again", Text(message->titleLabel));
    EXPECT_EQ("Really?", Text(message->messageLabel));
    message->Yes();
    EXPECT_EQ(std::vector<std::string>{"yes"}, Take());
    // Closed: the actions are gone.
    message->Show(Tarnix::String::New("T"), Tarnix::String::New("M"), nullptr, nullptr);
    message->No();
    message->Yes();
    EXPECT_TRUE(Take().empty());
}

TEST_F(MessageTests, AnActionThatDestroysThePopupEndsTheYesThere)
{
    Game::MessagePopup* message = Message();
    Frame();
    Take();
    message->Show(Tarnix::String::New("T"), Tarnix::String::New("M"), Action("yes"), nullptr);
    TE::GameObject* holder = message->GetGameObject();
    Recorder::s_Hook = [holder] { TE::Object::DestroyImmediate(holder); };
    message->Yes();
    Recorder::s_Hook = nullptr;
    EXPECT_EQ(std::vector<std::string>{"yes"}, Take());
    Frames(12);
    EXPECT_TRUE(message->popup->IsOpen()) << "the gone popup closed nothing";
}

TEST_F(MessageTests, SingleButtonAndHideYesHideOneButtonAndDismissDropsTheActions)
{
    Game::MessagePopup* message = Message();
    Frame();
    Take();
    message->Show(Tarnix::String::New("T"), Tarnix::String::New("M"), Action("yes"), nullptr);
    message->SingleButton();
    EXPECT_FALSE(message->noButton->GetActiveSelf());
    EXPECT_TRUE(message->yesButton->GetActiveSelf());
    message->HideYes();
    EXPECT_FALSE(message->yesButton->GetActiveSelf());
    message->Dismiss();
    message->Yes();
    EXPECT_TRUE(Take().empty());
}

TEST_F(MessageTests, TheStoreLinkPopupOpensHalfASecondAfterItsStartOnlyWhenTheConfigurationAsks)
{
    struct Case
    {
        int32_t promoPopupMode;
        bool opens;
    };
    for (const Case c : {Case{1, false}, Case{2, true}})
    {
        auto* server = static_cast<Game::ServerInfo*>(Game::ServerInfo::StaticClass()->NewObject());
        server->promoPopupMode = c.promoPopupMode;
        Tarnix::Collector::StoreReference(&Game::GameConfig::s_ServerInfo, server);
        auto* store = NewObject("Store link")->AddComponent<Game::StoreLinkPopup>();
        Tarnix::Collector::StoreReference(&store->popup, Popup("StorePanel"));
        Frames(14);
        EXPECT_FALSE(store->popup->IsOpen()) << "not before 0.5 s";
        Frames(6);
        EXPECT_EQ(c.opens, store->popup->IsOpen()) << "promoPopupMode " << c.promoPopupMode;
        if (c.opens)
        {
            store->Later();
            EXPECT_TRUE(Game::StoreLinkPopup::dismissed);
        }
        TE::Object::DestroyImmediate(store->GetGameObject());
        Game::StoreLinkPopup::Store(nullptr);
    }
    // Once dismissed, a new screen's start opens nothing.
    auto* again = NewObject("Store link again")->AddComponent<Game::StoreLinkPopup>();
    Tarnix::Collector::StoreReference(&again->popup, Popup("StorePanel again"));
    Frames(30);
    EXPECT_FALSE(again->popup->IsOpen());
    again->Open();
    EXPECT_FALSE(again->popup->IsOpen());
}
} // namespace PopupScreensTest
