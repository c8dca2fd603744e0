#pragma once
// The rankings: the mode and online leaderboard popups (the own row on top when signed in, else
// the login prompt; the ranking fetched once a process and mode and kept in ModeResultCache),
// the five player rows with their set-ups, and the statistics popup of the current track. The
// rows show their player's picture and flag through the avatar procedure. Main thread.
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
class UIGrid;
class UILabel;
class UITexture;
} // namespace Oxbel

namespace Game
{
class AppData;
class LeaderboardReply;
class OnlineReply;
class PopupPanel;

class ModeLeaderboardRow : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(ModeLeaderboardRow, TrelmEngine::MonoBehaviour)
public:
    // Rank -1 hides the rank; the track's level and seconds in modes 0 to 2.
    void Setup(int32_t rank, AppData* record);

    Oxbel::UILabel* rankLabel;
    Oxbel::UILabel* nameLabel;
    Oxbel::UILabel* levelLabel;
    Oxbel::UILabel* timeLabel;
    Oxbel::UITexture* avatar;
    Oxbel::UITexture* flag;
};

class OnlineLeaderboardRow : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(OnlineLeaderboardRow, TrelmEngine::MonoBehaviour)
public:
    void Setup(int32_t rank, AppData* record);

    Oxbel::UILabel* rankLabel;
    Oxbel::UILabel* nameLabel;
    Oxbel::UILabel* winsLabel;
    Oxbel::UILabel* lossesLabel;
    Oxbel::UILabel* pointsLabel;
    Oxbel::UITexture* avatar;
    Oxbel::UITexture* flag;
};

class PlayerBadge : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(PlayerBadge, TrelmEngine::MonoBehaviour)
public:
    void Setup(Tarnix::String* countryCode, Tarnix::String* name);

    TrelmEngine::GameObject* placeholder;
    TrelmEngine::GameObject* content;
    Oxbel::UILabel* nameLabel;
    Oxbel::UITexture* flag;
};

class TopLevelRow : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(TopLevelRow, TrelmEngine::MonoBehaviour)
public:
    void Setup(AppData* record);

    TrelmEngine::GameObject* placeholder;
    TrelmEngine::GameObject* content;
    Oxbel::UILabel* nameLabel;
    Oxbel::UILabel* levelLabel;
    Oxbel::UILabel* timeLabel;
    Oxbel::UITexture* avatar;
    Oxbel::UITexture* flag;
};

class TopScoreRow : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(TopScoreRow, TrelmEngine::MonoBehaviour)
public:
    void Setup(AppData* record);

    TrelmEngine::GameObject* placeholder;
    TrelmEngine::GameObject* content;
    Oxbel::UILabel* nameLabel;
    Oxbel::UILabel* scoreLabel;
    Oxbel::UITexture* avatar;
    Oxbel::UITexture* flag;
};

// The request's payload.
class LeaderboardRequest : public Tarnix::Object
{
    TARNIX_CLASS(LeaderboardRequest, Tarnix::Object)
public:
    int32_t mode;
};

class ModeLeaderboardPopup : public Singleton<ModeLeaderboardPopup>
{
    TARNIX_CLASS(ModeLeaderboardPopup, Singleton<ModeLeaderboardPopup>)
public:
    void Open();
    void Refresh();
    void Close();
    void Fill(Tarnix::List<AppData*>* records);
    void OnLeaderboardReply(LeaderboardReply* reply);
    void LoginClicked();
    void OnLoggedIn();

    TrelmEngine::GameObject* loadingIndicator;
    PopupPanel* popup;
    TrelmEngine::GameObject* rowPrefab;
    Oxbel::UIGrid* grid;
    ModeLeaderboardRow* ownRow;
    TrelmEngine::GameObject* loginPrompt;
    bool loaded;
};

class OnlineLeaderboardPopup : public Singleton<OnlineLeaderboardPopup>
{
    TARNIX_CLASS(OnlineLeaderboardPopup, Singleton<OnlineLeaderboardPopup>)
public:
    void Open();
    void Refresh();
    void Close();
    void Fill(Tarnix::List<AppData*>* records);
    void OnLeaderboardReply(LeaderboardReply* reply);
    void LoginClicked();
    void OnLoggedIn();

    TrelmEngine::GameObject* loadingIndicator;
    PopupPanel* popup;
    TrelmEngine::GameObject* rowPrefab;
    Oxbel::UIGrid* grid;
    OnlineLeaderboardRow* ownRow;
    TrelmEngine::GameObject* loginPrompt;
    bool loaded;
};

// The server's ranking reply (JSON text) to the popup of the scene.
class LeaderboardAnswer : public Tarnix::Object
{
    TARNIX_CLASS(LeaderboardAnswer, Tarnix::Object)
public:
    void OnReply(OnlineReply* answer);

    bool online;
};

class StatsPopup : public Singleton<StatsPopup>
{
    TARNIX_CLASS(StatsPopup, Singleton<StatsPopup>)
public:
    void Open();
    void Close();
    void LoginClicked();
    void OnLoggedIn();

    PopupPanel* popup;
    Oxbel::UILabel* levelLabel;
    Oxbel::UILabel* timeLabel;
    Oxbel::UILabel* scoreLabel;
    TrelmEngine::GameObject* loginButton;
};

void RegisterLeaderboards(Tarnix::Image* game);
} // namespace Game
