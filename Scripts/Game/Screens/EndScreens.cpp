/*
 * Runs the windows that end a level or ask the player something, plus a few small label, animation
 * and registration helpers. The board calls the level-cleared screen through a link set in its
 * Awake; Open then shows the result, stores it and stops the clock, and Next or Home leaves the
 * scene. MessagePopup holds a pair of callbacks from Show until it is closed. StoreLinkPopup opens
 * itself after a delay, subject to the server configuration and to a static flag shared by its
 * instances.
 */
#include "Scripts/Game/Screens/EndScreens.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Game/Board/BoardLinks.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/Board/ScoreKeeper.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Screens/Ads.h"
#include "Scripts/Game/Screens/BoardHud.h"
#include "Scripts/Game/Screens/GameConfig.h"
#include "Scripts/Game/Screens/Leaderboards.h"
#include "Scripts/Game/Screens/LevelTable.h"
#include "Scripts/Game/Screens/PopupPanel.h"
#include "Scripts/Game/Screens/ScreenCounters.h"
#include "Scripts/Game/Screens/ScreenTexts.h"
#include "Scripts/Game/Shell/Achievements.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/SoundManager.h"
#include "Scripts/Kits/Oxbel/layout/UIGrid.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimator.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"

#include <cstring>
#include <string>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;
using ScreenTexts::SetLabel;

// --- LevelClearedScreen -------------------------------------------------------------------------

void LevelClearedScreen::Awake()
{
    SingletonBase::Awake();
    // The link captures nothing and looks the screen up at each call, so a call made when no such
    // screen is loaded does nothing.
    GetBoardLinks().levelCleared = [] {
        if (LevelClearedScreen* screen = LevelClearedScreen::FindLoaded())
            screen->Open();
    };
}

// The score and seconds are read once at the top, so the labels and the stored result agree. The
// clock is stopped and the profile sent near the end, after the result has been added.
void LevelClearedScreen::Open()
{
    popup->Open();
    SoundShortcuts::PlayLevelClearedScreen();
    const int32_t score = ScoreKeeper::get_Instance()->total;
    MonsterCounter* counter = MonsterCounter::FindLoaded();
    // A scene without the counter reports 0 seconds.
    const int32_t seconds = counter != nullptr ? counter->elapsedSeconds : 0;
    SetLabel(scoreLabel, GameNames::kLabelScorePrefix + std::to_string(score));
    SetLabel(timeLabel, GameNames::kLabelTimePrefix + std::to_string(seconds));
    // Without a current track no result is stored, but the rest of the screen still runs.
    if (TrackProgress* track = ScreenTexts::CurrentTrack(AppData::get_Current()))
    {
        // The result is a record of its own that takes only the level from the track, so the
        // track's own totals are not overwritten here. Modes 0 and 1 have their own lists; any
        // other mode with a track lands in the third.
        auto* result = NewRecord<TrackProgress>();
        result->level = track->level;
        result->totalSeconds = seconds;
        result->totalScore = score;
        if (GameMode::IsMode0())
            AppData::AddTrack0Result(result);
        else if (GameMode::IsMode1())
            AppData::AddTrack1Result(result);
        else
            AppData::AddTrack2Result(result);
    }
    // The cache's class must be initialised before its static field is read directly on the next
    // lines.
    ModeResultCache::StaticClass()->EnsureInitialized();
    if (TE::Object::op_Implicit(leaderRow))
    {
        // The row is visible only while there is a highlighted record. It is tested again after
        // SetActive, because activating an object can run scripts that may remove it.
        AppData* leader = ModeResultCache::highlightedRecord;
        leaderRow->GetGameObject()->SetActive(leader != nullptr);
        if (leader != nullptr && TE::Object::op_Implicit(leaderRow))
            leaderRow->Setup(1, leader);
    }
    if (!GameMode::IsMode3())
    {
        // The mode's seven level achievements: "game.track<mode>." ids.
        const std::string prefix = "game.track" + std::to_string(GameMode::mode) + ".";
        // Each achievement whose id begins with the prefix gains one step. In mode 1 the prefix is
        // "game.track1."; the closing dot keeps an id starting "game.track10" from matching.
        for (const GameNames::AchievementName& achievement : GameNames::kAchievements)
            if (std::strncmp(achievement.id, prefix.c_str(), prefix.size()) == 0)
                Achievements::AddProgress(Tarnix::String::New(achievement.id), 1);
    }
    // The counter wraps at the top of its range instead of overflowing a signed integer, which C++
    // leaves undefined.
    StoreRatingTrigger::finishedGames = WrappingAdd(StoreRatingTrigger::finishedGames, 1);
    // Ends the seconds coroutine, and any other the counter runs, so its time stays at the
    // finished level's value.
    if (MonsterCounter* running = MonsterCounter::FindLoaded())
        running->StopAllCoroutines();
    AppData::SendProfile();
    AdsController::GetInstance()->CountPlacement(Tarnix::String::New(GameNames::kPlacementLevelEnd));
}

void LevelClearedScreen::Next()
{
    SoundShortcuts::PlayClick();
    TrackProgress* track = ScreenTexts::CurrentTrack(AppData::get_Current());
    // The click has sounded, but without a track there is no level to go to and the screen stays.
    if (track == nullptr)
        return;
    // Only a level above kLevelCount leads back to the track scene; a level equal to it still
    // loads the board.
    if (track->level > LevelTable::kLevelCount)
    {
        LoadScene(GameNames::kSceneTrack);
        return;
    }
    // The current mode is set again through its own setter before the board loads; anything other
    // than 0 or 1 counts as mode 2.
    if (GameMode::IsMode0())
        GameMode::SetMode0();
    else if (GameMode::IsMode1())
        GameMode::SetMode1();
    else
        GameMode::SetMode2();
    LoadScene(GameNames::kSceneBoard);
}

void LevelClearedScreen::Home()
{
    SoundShortcuts::PlayClick();
    // The flag is cleared before the load, so the home scene does not start with it set.
    ModeResultCache::SetModeFlag(false);
    LoadScene(GameNames::kSceneHome);
}

// --- MessagePopup -------------------------------------------------------------------------------

void MessagePopup::Show(Tarnix::String* title, Tarnix::String* message, Callback* yes, Callback* no)
{
    popup->Open();
    SetLabel(messageLabel, message);
    SetLabel(titleLabel, title);
    // An earlier message may have hidden a button, so both come back on each Show. SingleButton
    // and HideYes therefore have an effect only when called after Show.
    if (TE::Object::op_Implicit(yesButton))
        yesButton->SetActive(true);
    if (TE::Object::op_Implicit(noButton))
        noButton->SetActive(true);
    // Only a callback that is given is stored; Close and Dismiss are what empty the two slots.
    if (yes != nullptr)
        Collector::StoreReference(&onYes, yes);
    if (no != nullptr)
        Collector::StoreReference(&onNo, no);
    Relayout();
}

// Called after each change of a button's visibility, so that the grid places the buttons again. A
// popup without a grid keeps its layout.
void MessagePopup::Relayout()
{
    if (TE::Object::op_Implicit(buttonGrid))
        buttonGrid->Reposition();
}

void MessagePopup::SingleButton()
{
    if (TE::Object::op_Implicit(noButton))
        noButton->SetActive(false);
    Relayout();
}

void MessagePopup::HideYes()
{
    if (TE::Object::op_Implicit(yesButton))
        yesButton->SetActive(false);
    Relayout();
}

void MessagePopup::Yes()
{
    SoundShortcuts::PlayClick();
    // The callback runs before Close, because Close empties the slot it is called from.
    if (onYes != nullptr)
        onYes->Invoke();
    // The callback may have destroyed this popup, for instance by changing the scene; its fields
    // are then left alone.
    if (TE::Object::op_Implicit(this))
        Close();
}

void MessagePopup::No()
{
    SoundShortcuts::PlayClick();
    if (onNo != nullptr)
        onNo->Invoke();
    if (TE::Object::op_Implicit(this))
        Close();
}

// Leaves the question unanswered: neither callback runs, and both are dropped before the panel
// closes.
void MessagePopup::Dismiss()
{
    SoundShortcuts::PlayClick();
    Collector::StoreReference(&onYes, static_cast<Callback*>(nullptr));
    Collector::StoreReference(&onNo, static_cast<Callback*>(nullptr));
    popup->Close();
}

// Makes no sound, as Yes and No have already clicked. Dropping the callbacks lets the collector
// free what they refer to and keeps them from the next message.
void MessagePopup::Close()
{
    Collector::StoreReference(&onYes, static_cast<Callback*>(nullptr));
    Collector::StoreReference(&onNo, static_cast<Callback*>(nullptr));
    popup->Close();
}

// --- StoreLinkPopup -----------------------------------------------------------------------------

namespace
{
// False until server information exists, and for modes 0 and 1. The built-in default configuration
// has mode 0, so with it the popup stays shut.
bool PromoWanted()
{
    return GameConfig::s_ServerInfo != nullptr && GameConfig::s_ServerInfo->promoPopupMode > 1;
}
} // namespace

void StoreLinkPopup::Start()
{
    // The flag is static, so a dismissal also holds for the popup of a scene loaded later in the
    // same run.
    if (dismissed || !PromoWanted())
        return;
    // The delegate finds its method by name and argument count, so the string must match the name
    // under which DelayedOpen is registered below.
    auto* open = static_cast<Callback*>(Tarnix::Delegate::Create(Callback::StaticClass(), this, StaticClass()->FindOwnMethod("DelayedOpen", 0)));
    DelayedTask::Delay(open, kOpenDelay);
}

// The server information is checked a second time, because it can change during the delay. Open
// itself checks for a dismissal made meanwhile.
void StoreLinkPopup::DelayedOpen()
{
    // The scene may have gone in the meantime.
    if (TE::Object::op_Implicit(this) && PromoWanted())
        Open();
}

void StoreLinkPopup::Open()
{
    if (!dismissed)
        popup->Open();
}

void StoreLinkPopup::Close()
{
    SoundShortcuts::PlayClick();
    dismissed = true;
    popup->Close();
}

// Visiting the store also counts as a dismissal, since Close sets the flag; the click sound comes
// from there too.
void StoreLinkPopup::OpenStorePage()
{
    TE::Application::OpenURL(Tarnix::String::New(GameNames::kStoreLink));
    Close();
}

void StoreLinkPopup::Later()
{
    Close();
}

// --- small scripts ------------------------------------------------------------------------------

void ScoreLabels::Refresh()
{
    // Either label may be unassigned, and the other is still refreshed.
    if (TE::Object::op_Implicit(scoreLabel))
        scoreLabel->SetValue(ScoreKeeper::get_Instance()->total, false);
    if (TE::Object::op_Implicit(bestLabel))
        bestLabel->SetValue(ScoreKeeper::GetBest(), false);
}

void AnimationStarter::Awake()
{
    SingletonBase::Awake();
    // Looked up once; an object without an animator leaves Play with nothing to do.
    Collector::StoreReference(&animator, GetComponent<Pennaro::pnroSpriteAnimator>());
}

void AnimationStarter::Play()
{
    if (TE::Object::op_Implicit(animator))
        animator->Run();
}

void RegisterEndScreens(Tarnix::Image* game)
{
    using namespace Tarnix;
    using GameNames::kNamespace;
    // Singleton classes keep their builder in a variable, because RegisterSingletonStatics adds
    // the shared members to the same builder after the class's own. The plain classes need no such
    // step and are chained in one expression.
    ClassBuilder<LevelClearedScreen> cleared(game, kNamespace, "LevelClearedScreen");
    cleared.Field("popup", &LevelClearedScreen::popup)
        .Field("leaderRow", &LevelClearedScreen::leaderRow)
        .Field("scoreLabel", &LevelClearedScreen::scoreLabel)
        .Field("timeLabel", &LevelClearedScreen::timeLabel)
        .Method("Open", &LevelClearedScreen::Open)
        .Method("Next", &LevelClearedScreen::Next)
        .Method("Home", &LevelClearedScreen::Home);
    RegisterSingletonStatics<LevelClearedScreen>(cleared);
    ClassBuilder<MessagePopup> message(game, kNamespace, "MessagePopup");
    message.Field("popup", &MessagePopup::popup)
        .Field("messageLabel", &MessagePopup::messageLabel)
        .Field("titleLabel", &MessagePopup::titleLabel)
        .Field("buttonGrid", &MessagePopup::buttonGrid)
        .Field("yesButton", &MessagePopup::yesButton)
        .Field("noButton", &MessagePopup::noButton)
        .Field("onYes", &MessagePopup::onYes, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("onNo", &MessagePopup::onNo, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Method("Show", &MessagePopup::Show)
        .Method("SingleButton", &MessagePopup::SingleButton)
        .Method("HideYes", &MessagePopup::HideYes)
        .Method("Yes", &MessagePopup::Yes)
        .Method("No", &MessagePopup::No)
        .Method("Dismiss", &MessagePopup::Dismiss)
        .Method("Close", &MessagePopup::Close);
    RegisterSingletonStatics<MessagePopup>(message);
    ClassBuilder<StoreLinkPopup> store(game, kNamespace, "StoreLinkPopup");
    store.Field("popup", &StoreLinkPopup::popup)
        .StaticField("dismissed", &StoreLinkPopup::dismissed, FieldAttributes::Public | FieldAttributes::Static)
        .Method("Start", &StoreLinkPopup::Start, MethodAttributes::Private)
        .Method("DelayedOpen", &StoreLinkPopup::DelayedOpen, MethodAttributes::Private)
        .Method("Open", &StoreLinkPopup::Open)
        .Method("Close", &StoreLinkPopup::Close)
        .Method("OpenStorePage", &StoreLinkPopup::OpenStorePage)
        .Method("Later", &StoreLinkPopup::Later);
    RegisterSingletonStatics<StoreLinkPopup>(store);
    ClassBuilder<ScoreLabels>(game, kNamespace, "ScoreLabels")
        .Field("scoreLabel", &ScoreLabels::scoreLabel)
        .Field("bestLabel", &ScoreLabels::bestLabel)
        .Method("Refresh", &ScoreLabels::Refresh);
    ClassBuilder<AnimationStarter> starter(game, kNamespace, "AnimationStarter");
    starter.Field("animator", &AnimationStarter::animator, FieldAttributes::Private).Method("Play", &AnimationStarter::Play);
    RegisterSingletonStatics<AnimationStarter>(starter);
    ClassBuilder<ModeTabs> tabs(game, kNamespace, "ModeTabs");
    tabs.Field("selected", &ModeTabs::selected)
        .Method("IsFirst", &ModeTabs::IsFirst)
        .Method("IsSecond", &ModeTabs::IsSecond)
        .Method("IsThird", &ModeTabs::IsThird);
    RegisterSingletonStatics<ModeTabs>(tabs);
    ClassBuilder<RangeFieldAttribute>(game, kNamespace, "RangeFieldAttribute")
        .Field("min", &RangeFieldAttribute::min)
        .Field("max", &RangeFieldAttribute::max);
    ClassBuilder<TypeHintAttribute>(game, kNamespace, "TypeHintAttribute");
}
} // namespace Game
