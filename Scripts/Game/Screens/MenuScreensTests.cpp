// The menus on the scripted clock: the loading screen's bar and first run, the settings popup's
// reset, profile option and volume slider, the home and track screens' scene loads and titles,
// the track ranking panel's rows and cache, the tutorial and the skin choice, the shop, the
// more-games share and the promotion gallery.
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestManager.h"
#include "Platform/ServiceKit/ServiceClientsProfile.h"
#include "Platform/ServiceKit/ServicePump.h"
#include "Platform/ServiceKit/ServiceRecorder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Game/Online/OnlineSession.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Screens/EndScreens.h"
#include "Scripts/Game/Screens/GameConfig.h"
#include "Scripts/Game/Screens/Leaderboards.h"
#include "Scripts/Game/Screens/LoadingScreen.h"
#include "Scripts/Game/Screens/MenuScreens.h"
#include "Scripts/Game/Screens/PopupPanel.h"
#include "Scripts/Game/Screens/ScreenCounters.h"
#include "Scripts/Game/Screens/ScreenTestSupport.h"
#include "Scripts/Game/Screens/SettingsPopups.h"
#include "Scripts/Game/Screens/Shop.h"
#include "Scripts/Game/Screens/SocialServices.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/SaveData.h"
#include "Scripts/Game/Shell/WebTestSupport.h"
#include "PlatformDependent/iPhonePlayer/TrelmWebRequest.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Scripts/Kits/Oxbel/interaction/UIProgressBar.h"
#include "Scripts/Kits/Oxbel/interaction/UISlider.h"
#include "Scripts/Kits/Oxbel/layout/UIGrid.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace MenuScreensTest
{
using namespace GameTest;
using Game::AppData;
using Game::SaveData;
using Strings = std::vector<std::string>;
using Tarnix::Collector;

// Makes the object through its registered Tarnix class, not with C++ new, so that the collector
// owns it. The cast holds because the class asked is T's own.
template<class T>
T* Record()
{
    return static_cast<T*>(T::StaticClass()->NewObject());
}

// A server's reply as its callback gets it.
Game::OnlineReply* Reply(const char* json)
{
    auto* reply = Record<Game::OnlineReply>();
    // The reply is itself a collected object, so its text is stored through the collector's call
    // and not by plain assignment.
    Collector::StoreReference(&reply->json, Tarnix::String::New(json));
    return reply;
}

AppData* Player(const char* name, int32_t level)
{
    AppData* record = AppData::NewEmpty();
    Collector::StoreReference(&record->userName, Tarnix::String::New(name));
    Collector::StoreReference(&record->countryCode, Tarnix::String::New("fr"));
    record->track0->level = level;
    return record;
}

// Base of the fixtures below. It adds to ScreenFixture the ways to build a screen before it wakes
// and a message popup whose answer a test can press.
class MenuTests : public ScreenFixture
{
protected:
    // Some tests set a notched screen. The size goes back to 750 by 1334, which the button test
    // below takes as not notched, so that a notched size does not outlast its test.
    void TearDown() override
    {
        platform.screenWidth = 750;
        platform.screenHeight = 1334;
        ScreenFixture::TearDown();
    }
    // A component of T on an inactive object, woken once the test has set its fields.
    template<class T>
    T* Asleep(const char* name)
    {
        TE::GameObject* object = NewObject(name);
        // Switched off before the component is added. On an active object Awake would run inside
        // AddComponent, before the test has set a single field.
        object->SetActive(false);
        return object->AddComponent<T>();
    }
    // A message popup with its panel, labels and buttons in place. Its object stays active, so the
    // code under test can find it; callers run a frame afterwards to let the scripts start.
    Game::MessagePopup* Message()
    {
        auto* message = NewObject("Message")->AddComponent<Game::MessagePopup>();
        Collector::StoreReference(&message->popup, Popup("MessagePanel"));
        Collector::StoreReference(&message->titleLabel, Label("Title"));
        Collector::StoreReference(&message->messageLabel, Label("Text"));
        Collector::StoreReference(&message->yesButton, NewObject("Yes"));
        Collector::StoreReference(&message->noButton, NewObject("No"));
        return message;
    }
    // Reads the object's own switch. An object under a hidden parent still counts as shown.
    static bool Shown(TE::GameObject* object) { return object->GetActiveSelf(); }
};

// --- the loading screen ---------------------------------------------------------------------------

TEST_F(MenuTests, TheLabelCountsToAHundredShowsItTwiceAndTheHomeLoadStartsAtTheLastStep)
{
    // Built asleep because the routine starts with the screen: the label and the bar must be in
    // their fields by then.
    auto* screen = Asleep<Game::LoadingScreen>("Loading");
    Collector::StoreReference(&screen->percentLabel, Label("Percent"));
    Collector::StoreReference(&screen->progressBar, NewObject("Bar")->AddComponent<Oxbel::UIProgressBar>());
    screen->GetGameObject()->SetActive(true);
    // Drops what the activation itself logged, so the loads seen below come from the routine.
    ClearLog();
    Strings labels;
    // Stays at -1 until a load is seen, which also serves as the loop's end condition. The 110
    // frames leave nine to spare beyond the 101 steps.
    int homeAt = -1;
    // Each wait of 0.01 s ends in the next frame of 1/30 s.
    for (int frame = 0; frame < 110 && homeAt < 0; ++frame)
    {
        Frame();
        const std::string text = Text(screen->percentLabel);
        // An unchanged text is taken once, as the label keeps it between steps. "Loading 100%" is
        // the exception and is taken at each frame, because its second showing is what the test
        // counts. A label that is still empty is passed over.
        if (!text.empty() && (labels.empty() || labels.back() != text || text == "Loading 100%"))
            labels.push_back(text);
        // Taking the loads empties the record. The frame's label was added just before, so a count
        // of 101 means the load came in the same frame as the last label.
        if (!TakeLoads().empty())
            homeAt = int(labels.size());
    }
    // Stops the test on a wrong count, since the loop below indexes the labels up to 99 and the
    // check after it reads number 100.
    ASSERT_EQ(101u, labels.size());
    for (int step = 1; step <= 100; ++step)
        EXPECT_EQ("Loading " + std::to_string(step) + "%", labels[step - 1]);
    // A hundred float additions of 0.01 end just under 1, at about 0.9999993. That reads as 100%
    // but does not fill the bar, so step 101 shows the same text again.
    EXPECT_EQ("Loading 100%", labels[100]);
    EXPECT_EQ(101, homeAt) << "the load starts with the step that reaches 1";
    // Exactly 1 although 101 steps of 0.01 would pass it: the last step is held at the full bar.
    EXPECT_EQ(1.0f, screen->progress);
    EXPECT_EQ(1.0f, screen->progressBar->GetValue());
    ASSERT_FALSE(platform.framerateChanges.empty());
    EXPECT_EQ(Game::LoadingScreen::kTargetFrameRate, platform.framerateChanges.back());
    // TakeLoads was emptied in the loop, so a second load in these frames would show.
    Frames(5);
    EXPECT_TRUE(TakeLoads().empty()) << "once";
}

TEST_F(MenuTests, DeletingThePreferencesMakesEveryLaunchAFirstRunWithMusicAndSoundOn)
{
    // The second launch follows one that stored the initialised flag. If that flag outlived the
    // wipe, the second launch would not be a first run.
    for (int launch = 0; launch < 2; ++launch)
    {
        SCOPED_TRACE(launch);
        // Each value here differs from a first run's, so none of the checks below can pass on
        // leftovers: level 9 against 1, 40 points against 0, music and sound off against on.
        AppData::get_Current()->track0->level = 9;
        AppData::AddPoints(40);
        SaveData::MarkInitialised();
        TE::PlayerPrefs::SetInt(Tarnix::String::New(GameNames::kPrefMusic), 0);
        TE::PlayerPrefs::SetInt(Tarnix::String::New(GameNames::kPrefSound), 0);
        auto* screen = Asleep<Game::LoadingScreen>("Loading");
        screen->deleteAllPrefs = true;
        // The first launch runs with 0 and the second with 1; only 1 is expected to give the test
        // user's id.
        screen->testIdentity = launch;
        screen->GetGameObject()->SetActive(true);
        // No frame has run since the activation, so the wipe, the load and the first run's set-up
        // must all be finished while the screen wakes.
        EXPECT_EQ(1, AppData::get_Current()->track0->level);
        EXPECT_EQ(0, AppData::get_Current()->onlineStats->points);
        EXPECT_TRUE(AppData::OwnsSkin(0));
        EXPECT_TRUE(SaveData::Root()->initialised);
        // Looks at the stored text and not only at the object in memory: the flag has to be
        // written as well.
        EXPECT_NE(std::string::npos, Stored(GameNames::kPrefSaveRoot).find("\"initialised\":true"));
        EXPECT_EQ(1, TE::PlayerPrefs::GetInt(Tarnix::String::New(GameNames::kPrefMusic)));
        EXPECT_EQ(1, TE::PlayerPrefs::GetInt(Tarnix::String::New(GameNames::kPrefSound)));
        EXPECT_EQ(launch == 1 ? GameNames::kTestUserId : "", Utf8(AppData::get_Current()->userId));
        // Gone at once, before its routine has run a step, so the next launch starts without a
        // second loading screen.
        TE::Object::DestroyImmediate(screen->GetGameObject());
    }
}

// --- the settings actions -------------------------------------------------------------------------

TEST_F(MenuTests, TheResetConfirmResetsTheTracksKeepsPointsAndSkinsAndLoadsTheScene)
{
    // The reset asks through this popup, so it exists before the settings act.
    Game::MessagePopup* message = Message();
    auto* settings = NewObject("Settings")->AddComponent<Game::MenuSettingsPopup>();
    Frame();
    // Track progress and the things that must survive it are both set: level 12 and score 900 are
    // to go, 70 points and skin 3 are to stay.
    AppData::get_Current()->track1->level = 12;
    AppData::get_Current()->track1->totalScore = 900;
    AppData::AddPoints(70);
    AppData::AddOwnedSkin(3);
    ClearLog();
    // Only opens the question. The reset waits in the popup until Yes is pressed.
    settings->ResetProgress();
    EXPECT_EQ(1, Sounds(GameNames::kClipClick));
    EXPECT_EQ(GameNames::kResetTitle, Text(message->titleLabel));
    EXPECT_EQ(GameNames::kResetQuestion, Text(message->messageLabel));
    EXPECT_EQ(12, AppData::get_Current()->track1->level) << "nothing before the confirm";
    message->Yes();
    EXPECT_EQ(1, AppData::get_Current()->track1->level);
    EXPECT_EQ(0, AppData::get_Current()->track1->totalScore);
    EXPECT_EQ(70, AppData::get_Current()->onlineStats->points);
    EXPECT_TRUE(AppData::OwnsSkin(3));
    // The comma after the 1 matters: without it the search would also match a stored level of 12.
    EXPECT_NE(std::string::npos, Stored(GameNames::kPrefSaveRoot).find("\"track1\":{\"level\":1,"));
    EXPECT_EQ(Strings{GameNames::kSceneAfterReset}, TakeLoads());
}

TEST_F(MenuTests, TheProfileOptionFlipsIsSavedAndMovesItsCheckMark)
{
    auto* settings = NewObject("Settings")->AddComponent<Game::MenuSettingsPopup>();
    Collector::StoreReference(&settings->optionCheck, NewObject("Check"));
    // The start value is read and not assumed, so the test holds whichever way the option begins.
    const bool before = AppData::get_Current()->profileOption;
    // Two presses, away from the start value and back. Memory, check mark and stored text must
    // agree after each one.
    for (bool expected : {!before, before})
    {
        settings->ToggleProfileOption();
        EXPECT_EQ(expected, AppData::get_Current()->profileOption);
        EXPECT_EQ(expected, Shown(settings->optionCheck));
        EXPECT_NE(std::string::npos, Stored(GameNames::kPrefSaveRoot).find(std::string("\"profileOption\":") + (expected ? "true" : "false")));
    }
    EXPECT_EQ(2, Sounds(GameNames::kClipClick));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MenuTests, TheSliderKeepsItsVolumeUnsavedUntilCommitWhichStoresOneWithoutAMixer)
{
    TE::GameObject* object = NewObject("Volume");
    // Off until the stored volume is set, because the slider takes its first value from it when it
    // starts.
    object->SetActive(false);
    // The preview field is not set by the test. The component finds this source on its own object,
    // as the check of the preview below shows.
    object->AddComponent<TE::AudioSource>();
    auto* volume = object->AddComponent<Game::VolumeSlider>();
    Collector::StoreReference(&volume->slider, NewObject("Slider")->AddComponent<Oxbel::UISlider>());
    TE::PlayerPrefs::SetFloat(Tarnix::String::New(GameNames::kPrefVolume), 0.25f);
    object->SetActive(true);
    Frame();
    EXPECT_FLOAT_EQ(0.25f, volume->slider->GetValue()) << "the stored volume";
    EXPECT_TRUE(TE::Object::op_Implicit(volume->preview));
    // The handler is called by hand after the value is set; no slider event is connected to it
    // here.
    volume->slider->SetValue(0.5f);
    volume->OnSliderChanged();
    // Reads 0.25 and not 0.5: moving the slider changes what is heard, and the preference waits
    // for Commit.
    EXPECT_FLOAT_EQ(0.25f, TE::PlayerPrefs::GetFloat(Tarnix::String::New(GameNames::kPrefVolume))) << "not saved yet";
    // The preview's source has no mixer group: the gain cannot be read back.
    volume->Commit();
    // Commit reads the gain back from the mixer, not from the slider. Without a group it stores 1,
    // so the 0.5 on the slider is lost here.
    EXPECT_FLOAT_EQ(1.0f, TE::PlayerPrefs::GetFloat(Tarnix::String::New(GameNames::kPrefVolume)));
}

// --- home and tracks ------------------------------------------------------------------------------

TEST_F(MenuTests, TheTrackAndOnlineButtonsLoadTheNotchedVariantsOnNotchedScreensOnly)
{
    auto* home = NewObject("Home")->AddComponent<Game::HomeScreen>();
    // A screen size with the two scene names it should lead to.
    struct Case
    {
        int width, height;
        const char* track;
        const char* online;
    };
    // One tall screen counts as notched. The third size is wider than it and still is not, so
    // width alone cannot decide.
    for (const Case& c : {Case{1125, 2436, GameNames::kSceneTrackNotch, GameNames::kSceneOnlineMenuNotch},
                          Case{750, 1334, GameNames::kSceneTrack, GameNames::kSceneOnlineMenu},
                          Case{1536, 2048, GameNames::kSceneTrack, GameNames::kSceneOnlineMenu}})
    {
        SCOPED_TRACE(c.width);
        platform.screenWidth = c.width;
        platform.screenHeight = c.height;
        // The log is cleared for each size, so the click count and the load order start afresh.
        ClearLog();
        // Goes from mode 2 down to 0 and then to 3, so each press has to change the mode and none
        // can pass on the value left by the one before.
        home->PlayTrack2();
        EXPECT_EQ(2, Game::GameMode::mode);
        home->PlayTrack1();
        EXPECT_EQ(1, Game::GameMode::mode);
        home->PlayTrack0();
        EXPECT_EQ(0, Game::GameMode::mode);
        home->PlayOnline();
        EXPECT_EQ(3, Game::GameMode::mode);
        EXPECT_EQ(4, Sounds(GameNames::kClipClick));
        // Four presses, four loads in the order pressed: three times the same track scene, since
        // the mode tells the tracks apart and not the scene, then the online menu.
        EXPECT_EQ((Strings{c.track, c.track, c.track, c.online}), TakeLoads());
    }
}

TEST_F(MenuTests, PlayStartsTheBoardThroughLevel130AndTheCompletedSceneAfterIt)
{
    auto* screen = NewObject("Track")->AddComponent<Game::TrackScreen>();
    // Each mode has its own progress record. A Play that read the wrong track would see a level
    // other than the one set here.
    for (int32_t mode : {0, 1, 2})
    {
        Game::GameMode::mode = mode;
        Game::TrackProgress* track = mode == 0 ? AppData::get_Current()->track0 : mode == 1 ? AppData::get_Current()->track1 : AppData::get_Current()->track2;
        ClearLog();
        // The two sides of the limit: 130 is the last level and still playable, 131 means that it
        // has been cleared.
        track->level = 130;
        screen->Play();
        track->level = 131;
        screen->Play();
        EXPECT_EQ((Strings{GameNames::kSceneBoard, GameNames::kSceneTrackComplete}), TakeLoads()) << "mode " << mode;
    }
}

TEST_F(MenuTests, TheTitlesFollowTheModeAndTheOnlineModeLeavesThem)
{
    // Modes 0 to 2 have a title. Mode 3 is the first past the titles' range, which the code must
    // not index.
    for (int32_t mode : {0, 1, 2, 3})
    {
        SCOPED_TRACE(mode);
        Game::GameMode::mode = mode;
        auto* screen = Asleep<Game::TrackScreen>("Track");
        // Screen and header share one object, so one activation starts both.
        auto* header = screen->GetGameObject()->AddComponent<Game::TrackHeader>();
        Collector::StoreReference(&screen->titleLabel, Label("Title"));
        Collector::StoreReference(&header->titleLabel, Label("Header"));
        // A text the code never sets: finding it again in mode 3 proves that the label was left
        // alone, not filled with something else.
        screen->titleLabel->SetText(Tarnix::String::New("scene"));
        header->titleLabel->SetText(Tarnix::String::New("scene"));
        screen->GetGameObject()->SetActive(true);
        Frame();
        const std::string expected = mode < 3 ? GameNames::kTrackTitles[mode] : "scene";
        EXPECT_EQ(expected, Text(screen->titleLabel));
        EXPECT_EQ(expected, Text(header->titleLabel));
        // Both scripts are singletons, so the old pair goes before the next mode builds its own.
        TE::Object::DestroyImmediate(screen->GetGameObject());
    }
}

// Adds a ranking panel with its rows and badge. A test may build it twice to stand for a return to
// the track scene.
class RankPanelTests : public MenuTests
{
protected:
    // Only the two labels are connected; the row's other parts stay unset.
    Game::TopLevelRow* Row(const char* name)
    {
        auto* row = NewObject(name)->AddComponent<Game::TopLevelRow>();
        Collector::StoreReference(&row->nameLabel, Label((std::string(name) + " name").c_str()));
        Collector::StoreReference(&row->levelLabel, Label((std::string(name) + " level").c_str()));
        return row;
    }
    Game::TrackRankPanel* Panel()
    {
        // Asleep while the rows are connected, because Start may fill them from the cache at once.
        auto* panel = Asleep<Game::TrackRankPanel>("Ranks");
        Collector::StoreReference(&panel->levelRow1, Row("First"));
        Collector::StoreReference(&panel->levelRow2, Row("Second"));
        auto* badge = NewObject("Badge")->AddComponent<Game::PlayerBadge>();
        Collector::StoreReference(&badge->nameLabel, Label("Badge name"));
        Collector::StoreReference(&panel->leaderBadge, badge);
        auto* score = NewObject("Score")->AddComponent<Game::TopScoreRow>();
        Collector::StoreReference(&score->nameLabel, Label("Score name"));
        Collector::StoreReference(&panel->scoreRow, score);
        panel->GetGameObject()->SetActive(true);
        // Start runs by the end of this frame. What ModeResultCache holds when Panel is called
        // decides between filling the rows and asking the server.
        Frame();
        return panel;
    }
};

TEST_F(RankPanelTests, AReplyWithOneEntryFillsTheFirstRowAndTheBadgeOnlyAndIsCached)
{
    Game::TrackRankPanel* panel = Panel();
    // The requests alone do not set the flag. It waits for a list with entries.
    EXPECT_FALSE(Game::ModeResultCache::GetModeFlag());
    // The test calls the handlers itself in place of a server. The answer object needs no link to
    // the panel, since it looks for the loaded one.
    auto* answer = Record<Game::TrackRankAnswer>();
    // With one entry the second row's branch is skipped, while the first row and the badge both
    // take Lea.
    answer->OnTopList(Reply(R"({"entries":[{"userName":"Lea","countryCode":"fr","track0":{"level":44}}]})"));
    EXPECT_EQ("Lea", Text(panel->levelRow1->nameLabel));
    EXPECT_EQ(std::string(GameNames::kLabelLevelPrefix) + "44", Text(panel->levelRow1->levelLabel));
    EXPECT_EQ("", Text(panel->levelRow2->nameLabel)) << "the second row keeps its scene state";
    EXPECT_EQ("Lea", Text(panel->leaderBadge->nameLabel));
    EXPECT_TRUE(Game::ModeResultCache::GetModeFlag());
    // The own rank comes through its own handler and fills only the score row.
    answer->OnOwnRank(Reply(R"({"entry":{"userName":"Me","track0":{"totalScore":5}}})"));
    EXPECT_EQ("Me", Text(panel->scoreRow->nameLabel));
    // An empty reply changes nothing.
    answer->OnTopList(Reply(R"({"entries":[]})"));
    EXPECT_EQ("Lea", Text(panel->levelRow1->nameLabel));

    // The track scene again: the cached replies fill the new rows.
    TE::Object::DestroyImmediate(panel->GetGameObject());
    // New rows with new labels: their texts can come only from the cache, as no reply is delivered
    // to this panel.
    Game::TrackRankPanel* again = Panel();
    EXPECT_EQ("Lea", Text(again->levelRow1->nameLabel));
    EXPECT_EQ("Lea", Text(again->leaderBadge->nameLabel));
    EXPECT_EQ("Me", Text(again->scoreRow->nameLabel));
}

// --- the tutorial and the skins ---------------------------------------------------------------------

TEST_F(MenuTests, PlayLoadsTheTutorialUntilItsFinishSavesTheFlagAndLoadsTheBoard)
{
    // The popup's panel and items are not connected, because Play reads only the save and loads a
    // scene.
    auto* skins = NewObject("Skins")->AddComponent<Game::SkinChoicePopup>();
    auto* tutorial = NewObject("Tutorial")->AddComponent<Game::TutorialScreen>();
    Frame();
    ClearLog();
    // The tutorial has not been finished in this save, so the first press leads there.
    skins->Play();
    EXPECT_EQ(Strings{GameNames::kSceneTutorial}, TakeLoads());
    tutorial->Finish();
    EXPECT_TRUE(SaveData::Root()->tutorialDone);
    // The flag must also be in the stored text, or the next launch would show the tutorial again.
    EXPECT_NE(std::string::npos, Stored(GameNames::kPrefSaveRoot).find("\"tutorialDone\":true"));
    EXPECT_EQ(Strings{GameNames::kSceneBoard}, TakeLoads());
    // The same popup, untouched since the first press: Play reads the flag each time and keeps no
    // copy.
    skins->Play();
    EXPECT_EQ(Strings{GameNames::kSceneBoard}, TakeLoads());
}

TEST_F(MenuTests, AnUnownedSkinIgnoresTheClickAndAnOwnedOneBecomesTheOnlyMarkedSkin)
{
    auto* skins = NewObject("Skins")->AddComponent<Game::SkinChoicePopup>();
    Collector::StoreReference(&skins->popup, Popup("SkinPanel"));
    Collector::StoreReference(&skins->skinItems, Tarnix::List<Game::SkinItem*>::New(3));
    // Skins 0, 1 and 2 stand for the three cases: in use, locked, and owned but not in use.
    for (int32_t skin = 0; skin < 3; ++skin)
    {
        auto* item = NewObject(("Skin " + std::to_string(skin)).c_str())->AddComponent<Game::SkinItem>();
        item->skin = skin;
        Collector::StoreReference(&item->selectedMark, NewObject("Mark"));
        Collector::StoreReference(&item->lockMark, NewObject("Lock"));
        skins->skinItems->Add(item);
    }
    // Skin 0 is owned from the start, so with skin 2 added only skin 1 stays locked.
    AppData::AddOwnedSkin(2);
    // Opening refreshes the items; until then the marks and locks are as they were built.
    skins->Open();
    Game::SkinItem* first = (*skins->skinItems)[0];
    Game::SkinItem* locked = (*skins->skinItems)[1];
    Game::SkinItem* owned = (*skins->skinItems)[2];
    EXPECT_TRUE(Shown(first->selectedMark));
    EXPECT_FALSE(Shown(first->lockMark));
    EXPECT_TRUE(Shown(locked->lockMark));
    EXPECT_FALSE(Shown(locked->selectedMark));
    EXPECT_FALSE(Shown(owned->selectedMark));
    // The whole stored save is kept, so that any write by the locked click would show, not just a
    // change of skin.
    const std::string saved = Stored(GameNames::kPrefSaveRoot);
    ClearLog();
    // Returns at the ownership test: no sound, no save, and the first skin keeps its mark.
    locked->OnClick();
    EXPECT_EQ(0, Sounds(GameNames::kClipClick));
    EXPECT_EQ(0, SaveData::Root()->skin);
    EXPECT_EQ(saved, Stored(GameNames::kPrefSaveRoot));
    EXPECT_TRUE(Shown(first->selectedMark));
    // Hides the marks of the whole list, then shows its own. Checking both the first and this one
    // proves the two halves.
    owned->OnClick();
    EXPECT_EQ(1, Sounds(GameNames::kClipClick));
    EXPECT_EQ(2, SaveData::Root()->skin);
    EXPECT_NE(std::string::npos, Stored(GameNames::kPrefSaveRoot).find("\"skin\":2"));
    EXPECT_FALSE(Shown(first->selectedMark));
    EXPECT_TRUE(Shown(owned->selectedMark));
}

// --- the shop ---------------------------------------------------------------------------------------

class ShopTests : public MenuTests
{
protected:
    // The base comes first, as the objects below are made with its helpers. The message popup is
    // built before the shop, which reports a refused purchase through it.
    void SetUp() override
    {
        MenuTests::SetUp();
        message = Message();
        shop = NewObject("Shop")->AddComponent<Game::ShopPopup>();
        Collector::StoreReference(&shop->popup, Popup("ShopPanel"));
        Collector::StoreReference(&shop->pointsLabel, Label("Points"));
        // One row for each of the four skins in the catalogue.
        Collector::StoreReference(&shop->rows, Tarnix::List<Game::ShopRow*>::New(4));
        for (int i = 0; i < 4; ++i)
        {
            auto* row = NewObject("Row")->AddComponent<Game::ShopRow>();
            Collector::StoreReference(&row->priceLabel, Label("Price"));
            Collector::StoreReference(&row->ownedMark, NewObject("Owned"));
            Collector::StoreReference(&row->buyButton, NewObject("Buy"));
            shop->rows->Add(row);
        }
        // Lets the scripts start before a test opens the shop.
        Frame();
    }
    // Skins on sale are numbered from 1 and rows from 0, so skin 3 is at index 2. Valid for 1 to 4
    // only; skin 0 has no row.
    Game::ShopRow* RowOf(int32_t skin) { return (*shop->rows)[skin - 1]; }

    Game::MessagePopup* message = nullptr;
    Game::ShopPopup* shop = nullptr;
};

TEST_F(ShopTests, TheCatalogSellsFourSkinsInOrder)
{
    Tarnix::List<Game::ShopItem*>* items = Game::ShopCatalog::Items();
    ASSERT_EQ(4, items->Count());
    // Prices by position, not rising with the id: skin 1 costs 150 and skin 2 only 100.
    const int32_t prices[] = {150, 100, 200, 250};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(i + 1, (*items)[i]->id);
        EXPECT_EQ(prices[i], (*items)[i]->price);
        // Compares the pointers: the search must hand out the catalogue's own item and not an
        // equal copy.
        EXPECT_EQ((*items)[i], Game::ShopCatalog::FindItem(i + 1));
    }
    // The ids just outside the range on either side find nothing.
    EXPECT_EQ(nullptr, Game::ShopCatalog::FindItem(0));
    EXPECT_EQ(nullptr, Game::ShopCatalog::FindItem(5));
}

TEST_F(ShopTests, BuyingWithEnoughPointsOwnsTheSkinAndSpendsThePrice)
{
    // Exactly the price of skin 3, the lowest amount that buys it: a test for more than the price
    // would refuse here.
    AppData::AddPoints(200);
    // Gives the shop one owned row to set against the unowned row 3.
    AppData::AddOwnedSkin(2);
    shop->Open();
    EXPECT_EQ("200", Text(shop->pointsLabel));
    EXPECT_EQ("200", Text(RowOf(3)->priceLabel));
    EXPECT_TRUE(Shown(RowOf(2)->ownedMark));
    EXPECT_FALSE(Shown(RowOf(2)->buyButton));
    EXPECT_FALSE(Shown(RowOf(3)->ownedMark));
    EXPECT_TRUE(Shown(RowOf(3)->buyButton));
    // Forgets the sounds of opening, so the one counted below belongs to the purchase.
    ClearLog();
    RowOf(3)->Buy();
    EXPECT_EQ(0, AppData::get_Current()->onlineStats->points);
    EXPECT_TRUE(AppData::OwnsSkin(3));
    // The row and the points label follow without the shop being opened again.
    EXPECT_TRUE(Shown(RowOf(3)->ownedMark));
    EXPECT_FALSE(Shown(RowOf(3)->buyButton));
    EXPECT_EQ("0", Text(shop->pointsLabel));
    EXPECT_EQ(1, Sounds(GameNames::kClipClear));
    EXPECT_NE(std::string::npos, Stored(GameNames::kPrefSaveRoot).find(GameNames::kShopAchievement)) << "the achievement advanced";
    EXPECT_FALSE(message->popup->IsOpen());
}

TEST_F(ShopTests, TooFewPointsOrAnOwnedSkinOpenTheMessageWhoseConfirmLeadsOnline)
{
    // One point short of the 200 that skin 3 costs.
    AppData::AddPoints(199);
    shop->Open();
    RowOf(3)->Buy();
    EXPECT_FALSE(AppData::OwnsSkin(3));
    // A refused purchase takes nothing.
    EXPECT_EQ(199, AppData::get_Current()->onlineStats->points);
    EXPECT_TRUE(message->popup->IsOpen());
    EXPECT_EQ(GameNames::kNotEnoughPoints, Text(message->messageLabel));
    ClearLog();
    // The screen is still 750 by 1334 here, so the confirm leads to the plain online menu.
    message->Yes();
    EXPECT_EQ(Strings{GameNames::kSceneOnlineMenu}, TakeLoads());
    AppData::AddOwnedSkin(2);
    // Makes 699 points with the 199 kept from before. Skin 2 costs 100, so the refusal below can
    // only come from owning it.
    AppData::AddPoints(500);
    shop->Open();
    // Changed in mid-test to show that the variant is chosen for this purchase and not once at the
    // shop's start.
    platform.screenWidth = 1125;
    platform.screenHeight = 2436;
    RowOf(2)->Buy();
    EXPECT_EQ(699, AppData::get_Current()->onlineStats->points) << "an owned skin is not sold again";
    message->Yes();
    EXPECT_EQ(Strings{GameNames::kSceneOnlineMenuNotch}, TakeLoads());
}

// --- more games -------------------------------------------------------------------------------------

class MoreGamesTests : public MenuTests
{
protected:
    // Clients, waiting answers and records are cleared before the profile is set, so nothing from
    // another test answers here. The manager is made after the profile, and a frame lets the
    // scripts start.
    void SetUp() override
    {
        MenuTests::SetUp();
        ServiceKit::ResetServiceClients();
        ServiceKit::DropServiceAnswers();
        ServiceKit::KeepServiceRecords(true);
        ServiceKit::ServiceClientsProfile profile;
        // Each Facebook step is scripted to succeed: the client is ready, login and share are
        // done, and the profile query has an answer.
        profile.facebook.initialised = true;
        profile.facebook.login = ServiceKit::FacebookOutcome::kDone;
        profile.facebook.share = ServiceKit::FacebookOutcome::kDone;
        profile.facebook.graph[GameNames::kFacebookProfileQuery] = R"({"name":"Ann","id":"42"})";
        ServiceKit::SetServiceClientsProfile(profile);
        NewObject("Facebook")->AddComponent<Game::FacebookManager>();
        more = NewObject("More")->AddComponent<Game::MoreGamesPopup>();
        Frame();
    }
    // Answers still waiting are delivered while the scene's objects exist. Only then are the
    // clients reset and the scene taken down.
    void TearDown() override
    {
        ServiceKit::DrainServiceAnswers();
        ServiceKit::KeepServiceRecords(false);
        ServiceKit::ResetServiceClients();
        MenuTests::TearDown();
    }
    static Strings Records()
    {
        // One answer may cause the next request: the login leads to the profile query and that to
        // the share. A single pass could stop halfway, so several are made.
        for (int i = 0; i < 8; ++i)
            ServiceKit::DrainServiceAnswers();
        Strings records;
        // Keeps the Facebook records, cut after their second word. "Facebook " has nine
        // characters, so the search from position 9 finds the space behind the call's name; with
        // no such space the whole record stays. Taking the records empties them for the next call.
        for (std::string& record : ServiceKit::TakeServiceRecords())
            if (record.rfind("Facebook ", 0) == 0)
                records.push_back(record.substr(0, record.find(' ', 9)));
        return records;
    }

    Game::MoreGamesPopup* more = nullptr;
};

TEST_F(MoreGamesTests, SharingSignedOutLogsInFirstThenSharesAndGrantsTheSkinOnce)
{
    ClearLog();
    more->ShareForSkin();
    // The order is the point: the share must not be asked before the login and the profile query
    // are answered.
    EXPECT_EQ((Strings{"Facebook logIn", "Facebook graph", "Facebook shareLink"}), Records());
    EXPECT_EQ("test-facebook-user", Utf8(AppData::get_Current()->userId));
    EXPECT_TRUE(AppData::OwnsSkin(GameNames::kShareSkin));
    EXPECT_EQ(1, Sounds(GameNames::kClipClear));
    // Now signed in and already holding the skin, so neither the login nor the reward may happen
    // again.
    more->ShareForSkin();
    EXPECT_EQ((Strings{"Facebook shareLink"}), Records()) << "signed in: the share alone";
    EXPECT_EQ(1, Sounds(GameNames::kClipClear)) << "nothing granted again";
    EXPECT_EQ(2, Sounds(GameNames::kClipClick));
    EXPECT_TRUE(Errors().empty());
}

// --- the promotion gallery ----------------------------------------------------------------------------

// The tiles' icon downloads go to a closed loopback port and fail.
class GalleryTests : public MenuTests
{
protected:
    // The tiles download icons, so besides the objects this sets up a texture device, the job
    // queue and the web requests.
    void SetUp() override
    {
        MenuTests::SetUp();
        device = std::make_unique<TextureDevice>();
        // The queue is shared by the process and may be there from an earlier test; it is made
        // only when missing.
        if (GetBackgroundJobQueue() == nullptr)
            CreateBackgroundJobQueue();
        GetTrelmWebRequestManager().Initialize();
        // The hooks are read, given the web request calls and set again, so the other hooks stay
        // as they were.
        PlatformHooks calls = GetPlatformHooks();
        FillWebRequestCalls(calls.webRequests);
        SetPlatformHooks(calls);
        gallery = NewObject("Gallery")->AddComponent<Game::PromotionGallery>();
        Collector::StoreReference(&gallery->loadingIndicator, NewObject("Loading"));
        // Off at first, so finding it on after Open proves that Open switched it.
        gallery->loadingIndicator->SetActive(false);
        Collector::StoreReference(&gallery->grid, NewObject("Grid")->AddComponent<Oxbel::UIGrid>());
        Collector::StoreReference(&gallery->tiles, Tarnix::List<Game::PromotionTile*>::New(5));
        for (int i = 0; i < 5; ++i)
        {
            auto* tile = NewObject("Tile")->AddComponent<Game::PromotionTile>();
            Collector::StoreReference(&tile->caption, Label("Caption"));
            gallery->tiles->Add(tile);
        }
        Frame();
    }
    // Requests still under way are waited for before the objects go. The main thread's jobs run
    // each turn, a frame every tenth, with a sleep of 1 ms: at least 20 seconds before the wait
    // gives up, and the check after it then fails.
    void TearDown() override
    {
        for (int i = 0; i < 20000 && GetTrelmWebRequestManager().GetRequestCount() > 0; ++i)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            if (i % 10 == 0)
                Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(GetTrelmWebRequestManager().GetRequestCount(), 0u);
        MenuTests::TearDown();
        // Released after the base's tear-down, so the device outlives the scene's objects.
        device.reset();
    }
    // Plays the arrival of the configuration: one entry for each store address, titled "Game 0",
    // "Game 1" and so on, all with the same icon address.
    static void Arrive(std::initializer_list<const char*> stores)
    {
        auto* list = Tarnix::List<Game::PromotionEntry*>::New(int32_t(stores.size()));
        int i = 0;
        for (const char* store : stores)
        {
            auto* entry = Record<Game::PromotionEntry>();
            Collector::StoreReference(&entry->title, Tarnix::String::New(("Game " + std::to_string(i++)).c_str()));
            Collector::StoreReference(&entry->imageUrl, Tarnix::String::New("http://127.0.0.1:1/icon.png"));
            Collector::StoreReference(&entry->storeUrl, Tarnix::String::New(store));
            list->Add(entry);
        }
        // The gallery waits for this list. It is put in place only when filled, and a second call
        // replaces the first list.
        Collector::StoreReference(&Game::GameConfig::s_Promotions, list);
    }
    bool TileShown(int i) { return (*gallery->tiles)[i]->GetGameObject()->GetActiveSelf(); }

    Game::PromotionGallery* gallery = nullptr;
    std::unique_ptr<TextureDevice> device;
};

TEST_F(GalleryTests, OpenedBeforeTheConfigurationItWaitsAndShowsATileAnEntryWithinHalfASecond)
{
    gallery->Open();
    EXPECT_TRUE(Shown(gallery->loadingIndicator));
    EXPECT_FALSE(Shown(gallery->grid->GetGameObject()));
    // Twenty frames are about 0.67 s, longer than the gallery's wait of half a second, so it has
    // looked at least once and gone on waiting.
    Frames(20);
    EXPECT_TRUE(Shown(gallery->loadingIndicator)) << "still waiting";
    Arrive({"https://store.example/a", "https://store.example/b", "https://store.example/c"});
    // The next look comes within 0.5 s: 15 frames of 1/30 s and the frame that ends the wait.
    Frames(16);
    EXPECT_FALSE(Shown(gallery->loadingIndicator));
    EXPECT_TRUE(Shown(gallery->grid->GetGameObject()));
    // Three entries for five tiles: the two left over must be hidden.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(i < 3, TileShown(i)) << "tile " << i;
    EXPECT_EQ("Game 2", Text((*gallery->tiles)[2]->caption));
}

TEST_F(GalleryTests, ATapClicksThenOpensAnHttpsStorePageAndRefusesAnyOtherAddress)
{
    // One good page and three refusals: plain http, another scheme, and https with nothing behind
    // it.
    Arrive({"https://store.example/a", "http://store.example/b", "game-store://open?id=1", "https://"});
    gallery->Open();
    // The entries were there before the opening, so no frame is needed and the indicator never
    // stays on.
    EXPECT_FALSE(Shown(gallery->loadingIndicator));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(TileShown(i));
    EXPECT_FALSE(TileShown(4));
    ClearLog();
    platform.openedURLs.clear();
    (*gallery->tiles)[0]->OnClick();
    EXPECT_EQ(1, Sounds(GameNames::kClipClick));
    EXPECT_EQ(Strings{"https://store.example/a"}, platform.openedURLs);
    // The refused tiles still click, which makes four sounds in all, but add nothing to the opened
    // pages.
    for (int i = 1; i < 4; ++i)
        (*gallery->tiles)[i]->OnClick();
    EXPECT_EQ(4, Sounds(GameNames::kClipClick));
    EXPECT_EQ(Strings{"https://store.example/a"}, platform.openedURLs) << "no other address opens";
    const Strings errors = Errors();
    // One error for each refused tap. The count covers the bare https entry too, whose text is not
    // compared.
    ASSERT_EQ(3u, errors.size());
    EXPECT_EQ(std::string(GameNames::kLogPromotionRefusedAddress) + "http://store.example/b", errors[0]);
    EXPECT_EQ(std::string(GameNames::kLogPromotionRefusedAddress) + "game-store://open?id=1", errors[1]);
}

// --- destruction from inside the callbacks ----------------------------------------------------------

TEST_F(MenuTests, ALoadingScreenDestroyedMidwayLoadsNothing)
{
    // No progress bar is connected: the steps must manage without one, as the check for errors at
    // the end shows.
    auto* screen = Asleep<Game::LoadingScreen>("Loading");
    Collector::StoreReference(&screen->percentLabel, Label("Percent"));
    screen->GetGameObject()->SetActive(true);
    // About a tenth of the way, so the routine is in the middle of its waits.
    Frames(10);
    TE::Object::DestroyImmediate(screen->GetGameObject());
    ClearLog();
    // More than the 101 steps need. A routine that went on after its screen was destroyed would
    // load the home scene in this time.
    Frames(120);
    EXPECT_TRUE(TakeLoads().empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(RankPanelTests, ARankingReplyAfterThePanelWentFillsAndCachesNothing)
{
    Game::TrackRankPanel* panel = Panel();
    // The panel has sent its requests but got no reply, so the flag is still unset when it goes.
    TE::Object::DestroyImmediate(panel->GetGameObject());
    auto* answer = Record<Game::TrackRankAnswer>();
    // The handler parses the text, finds no panel loaded and stops there, before ShowTopList could
    // store the list.
    answer->OnTopList(Reply(R"({"entries":[{"userName":"Lea"}]})"));
    answer->OnOwnRank(Reply(R"({"entry":{"userName":"Me"}})"));
    EXPECT_FALSE(Game::ModeResultCache::GetModeFlag()) << "the next panel asks again";
    EXPECT_EQ(nullptr, Game::ModeResultCache::GetOwnRank());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MoreGamesTests, APopupDestroyedBeforeTheLoginAnswersSharesNothing)
{
    more->ShareForSkin();
    // The login has been asked for, but its answer waits until Records delivers it, so the popup
    // is gone when it comes.
    TE::Object::DestroyImmediate(more->GetGameObject());
    EXPECT_EQ((Strings{"Facebook logIn", "Facebook graph"}), Records()) << "the login completes, the share is not asked";
    EXPECT_EQ("test-facebook-user", Utf8(AppData::get_Current()->userId));
    // No share, so no reward either, although the sign-in itself was kept.
    EXPECT_FALSE(AppData::OwnsSkin(GameNames::kShareSkin));
    EXPECT_TRUE(Errors().empty());
}

// The default configuration's entries: a title, no image and no store address. Shown at once,
// nothing fetched (the fixture's tear-down finds no request), a tap only clicks.
TEST_F(GalleryTests, EntriesWithoutAddressesShowTheirTitlesFetchNothingAndATapOnlyClicks)
{
    Arrive({"", ""});
    // Replaces the icon address Arrive has given each entry. It must happen before Open, which
    // fills the tiles and starts their downloads.
    for (int i = 0; i < 2; ++i)
        Collector::StoreReference(&(*Game::GameConfig::s_Promotions)[i]->imageUrl, Tarnix::String::New(""));
    gallery->Open();
    EXPECT_FALSE(Shown(gallery->loadingIndicator));
    EXPECT_TRUE(TileShown(0) && TileShown(1) && !TileShown(2));
    EXPECT_EQ("Game 1", Text((*gallery->tiles)[1]->caption));
    // Time for a download to start, so that the count of requests means something.
    Frames(10);
    EXPECT_EQ(GetTrelmWebRequestManager().GetRequestCount(), 0u);
    ClearLog();
    platform.openedURLs.clear();
    (*gallery->tiles)[0]->OnClick();
    EXPECT_EQ(1, Sounds(GameNames::kClipClick));
    EXPECT_TRUE(platform.openedURLs.empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GalleryTests, AGalleryDestroyedWhileWaitingStopsWaiting)
{
    gallery->Open();
    // A tenth of a second: the gallery is still inside its first wait of half a second.
    Frames(3);
    TE::Object::DestroyImmediate(gallery->GetGameObject());
    Arrive({"https://store.example/a"});
    // Long enough for that wait to have ended, with the entries now in place for it to find.
    Frames(20);
    // The tiles are objects of their own and outlive the gallery, so the caption can still be
    // read.
    EXPECT_EQ("", Text((*gallery->tiles)[0]->caption)) << "never populated";
    EXPECT_TRUE(Errors().empty());
}
} // namespace MenuScreensTest
