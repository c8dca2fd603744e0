#pragma once
// The menus: the home hub (the three tracks, online, settings, more games, shop, friends, the
// leaderboard service), the track scene's screen, header and ranking panel (the track's best
// players from the server, once a process and mode, then from ModeResultCache), the tutorial's
// end button and the skin choice with its items. Every button handler starts with the click; the
// track and online menu scenes come in a notched variant. Main thread.
#include "Scripts/Game/Shell/Singletons.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class List;
} // namespace Tarnix

namespace Oxbel
{
class UILabel;
}

namespace Game
{
class LeaderboardReply;
class OnlineReply;
class OwnRankReply;
class PlayerBadge;
class PopupPanel;
class TopLevelRow;
class TopScoreRow;

class HomeScreen : public Singleton<HomeScreen>
{
    TARNIX_CLASS(HomeScreen, Singleton<HomeScreen>)
public:
    void Start() override;
    void PlayTrack0();
    void PlayTrack1();
    void PlayTrack2();
    void PlayOnline();
    void OpenSettings();
    void OpenMoreGames();
    void OpenShop();
    void OpenFriends();
    void OpenLeaderboardService();
};

class TrackHeader : public Singleton<TrackHeader>
{
    TARNIX_CLASS(TrackHeader, Singleton<TrackHeader>)
public:
    void Start() override;
    void Back();
    void OpenStats();

    Oxbel::UILabel* titleLabel;
};

class TrackRankPanel : public Singleton<TrackRankPanel>
{
    TARNIX_CLASS(TrackRankPanel, Singleton<TrackRankPanel>)
public:
    // From the cache once the mode's ranking came, else the two requests; then the open cue.
    void Start() override;
    void ShowTopList(LeaderboardReply* reply);
    void ShowOwnRank(OwnRankReply* reply);
    void OpenLeaderboard();
    void OpenCharacterSelect();

    TopLevelRow* levelRow1;
    TopLevelRow* levelRow2;
    TopScoreRow* scoreRow;
    PlayerBadge* leaderBadge;
};

// The ranking requests' replies (JSON texts) to the panel of the scene.
class TrackRankAnswer : public Tarnix::Object
{
    TARNIX_CLASS(TrackRankAnswer, Tarnix::Object)
public:
    void OnTopList(OnlineReply* answer);
    void OnOwnRank(OnlineReply* answer);
};

class TrackScreen : public Singleton<TrackScreen>
{
    TARNIX_CLASS(TrackScreen, Singleton<TrackScreen>)
public:
    void Start() override;
    void Back();
    // The board, or the track-completed scene once all levels of the track are cleared.
    void Play();
    void Click();

    Oxbel::UILabel* titleLabel;
};

class TutorialScreen : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(TutorialScreen, TrelmEngine::MonoBehaviour)
public:
    void Start();
    void Finish();
};

class SkinItem : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(SkinItem, TrelmEngine::MonoBehaviour)
public:
    // Owned: no lock, the mark on the skin in use. Not owned: the lock, no mark.
    void Refresh();
    // An owned skin becomes the one in use (saved), its mark the only one shown.
    void OnClick();
    void HideMark();

    int32_t skin;
    TrelmEngine::GameObject* selectedMark;
    TrelmEngine::GameObject* lockMark;
};

class SkinChoicePopup : public Singleton<SkinChoicePopup>
{
    TARNIX_CLASS(SkinChoicePopup, Singleton<SkinChoicePopup>)
public:
    void Open();
    void Close();
    // The board once the tutorial was finished, else the tutorial.
    void Play();
    void HideMarks();

    PopupPanel* popup;
    Tarnix::List<SkinItem*>* skinItems;
};

void RegisterMenuScreens(Tarnix::Image* game);
} // namespace Game
