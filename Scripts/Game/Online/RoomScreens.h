#pragma once
// The online room screens and results: creating a room, the created panel and the waiting bar,
// the search popup's delayed joins, quick matches and joins by code, the room list with its
// rows, the online menu, the statistics and the two end screens of a match. They reach the
// server only through OnlineSession; the room in forming is OnlineRoomState's. Main thread.
#include "Scripts/Game/Online/OnlineSession.h"
#include "Scripts/Game/Shell/Singletons.h"

namespace Tarnix
{
class Image;
class String;
class IEnumerator;
template<class T>
class List;
} // namespace Tarnix

namespace Oxbel
{
class UIGrid;
class UIInput;
class UILabel;
class UITexture;
} // namespace Oxbel

namespace Game
{
class OnlineReply;
class PopupPanel;
class RoomPlayerRow;

// The online menu scene, its notched variant on a notched screen.
void LoadOnlineMenuScene();
// The key passes every room-state reader: monsters 5 to 50, stake 0 to 2, a six-digit code.
bool IsWellFormedRoomKey(Tarnix::String* key);

// The reply callbacks of the room and user requests: each reply goes to the screen loaded when
// it arrives (a subscription outlives the scene it was made in).
class OnlineReplies : public Tarnix::Object
{
    TARNIX_CLASS(OnlineReplies, Tarnix::Object)
public:
    static OnlineSession::ReplyCallback* To(const char* method);
    void RoomCreated(OnlineReply* reply);
    void QuickMatch(OnlineReply* reply);
    void RoomList(OnlineReply* reply);
    void Users(OnlineReply* reply);
};

class RoomCreatePopup : public Singleton<RoomCreatePopup>
{
    TARNIX_CLASS(RoomCreatePopup, Singleton<RoomCreatePopup>)
public:
    void Open();
    void SetCreatePanelVisible(bool visible);
    void ChooseStake(int32_t level);
    void ChooseStake0() { ChooseStake(0); }
    void ChooseStake1() { ChooseStake(1); }
    void ChooseStake2() { ChooseStake(2); }
    // A typed count of 5 to 50 makes the room.
    void Create();
    void OnRoomCreated(OnlineReply* reply);

    Oxbel::UIInput* monstersInput;
    TrelmEngine::GameObject* createPanel;
    TrelmEngine::GameObject* optionsPanel;
    Tarnix::List<TrelmEngine::GameObject*>* stakeMarks;
    int32_t stake;
};

class RoomCreatedPanel : public Singleton<RoomCreatedPanel>
{
    TARNIX_CLASS(RoomCreatedPanel, Singleton<RoomCreatedPanel>)
public:
    void Show();
    void Hide();
    void Minimize();

    TrelmEngine::GameObject* panel;
    Oxbel::UILabel* codeLabel;
};

class RoomWaitingBar : public Singleton<RoomWaitingBar>
{
    TARNIX_CLASS(RoomWaitingBar, Singleton<RoomWaitingBar>)
public:
    // Shown again after a scene load while a room is pending.
    void Start() override;
    void Show();
    void ToggleDetails();
    void LeaveRoom();
    void Hide();

    TrelmEngine::GameObject* bar;
    TrelmEngine::GameObject* details;
    Oxbel::UILabel* codeLabel;

    static inline bool pending = false;
};

class RoomPopup : public Singleton<RoomPopup>
{
    TARNIX_CLASS(RoomPopup, Singleton<RoomPopup>)
public:
    void Open();
    void CloseAndLeave();
    void ClosePopup();

    PopupPanel* popup;
};

class RoomSearchPopup : public Singleton<RoomSearchPopup>
{
    TARNIX_CLASS(RoomSearchPopup, Singleton<RoomSearchPopup>)
public:
    static constexpr float kJoinDelay = 2.0f;

    // Mode 0 joins the listed room, mode 1 the typed code, 2 s after opening.
    void Open(int32_t mode);
    Tarnix::IEnumerator* JoinListedAfterDelay();
    Tarnix::IEnumerator* JoinByCodeAfterDelay();
    void ClosePopup();

    PopupPanel* popup;
};

class OnlinePlayPopup : public Singleton<OnlinePlayPopup>
{
    TARNIX_CLASS(OnlinePlayPopup, Singleton<OnlinePlayPopup>)
public:
    void Open();
    void CloseAndLeave();
    // A drawn room: 5 to 49 monsters, stake 0 to 2.
    void QuickMatch();
    void OnQuickMatchReply(OnlineReply* reply);
    void JoinByCode();

    PopupPanel* popup;
    TrelmEngine::GameObject* searchingPanel;
    TrelmEngine::GameObject* choicePanel;
    Oxbel::UIInput* codeInput;
};

// The two end screens act once per match: a second Open while the match is over does nothing
// (the level-cleared routine and the opponent's loss can both open the win screen).
class OnlineDefeatPopup : public Singleton<OnlineDefeatPopup>
{
    TARNIX_CLASS(OnlineDefeatPopup, Singleton<OnlineDefeatPopup>)
public:
    void Open();
    void Leave();

    PopupPanel* popup;
    Oxbel::UILabel* pointsLabel;
    Tarnix::List<RoomPlayerRow*>* playerRows;
};

class OnlineWinPopup : public Singleton<OnlineWinPopup>
{
    TARNIX_CLASS(OnlineWinPopup, Singleton<OnlineWinPopup>)
public:
    void Open();
    void Leave();

    PopupPanel* popup;
    Oxbel::UILabel* rewardLabel;
    Tarnix::List<RoomPlayerRow*>* playerRows;
};

class RoomListPopup : public Singleton<RoomListPopup>
{
    TARNIX_CLASS(RoomListPopup, Singleton<RoomListPopup>)
public:
    void Open();
    void Fill(Tarnix::List<Tarnix::String*>* keys);
    void OnRoomList(OnlineReply* reply);

    TrelmEngine::GameObject* rowPrefab;
    Oxbel::UIGrid* grid;
    TrelmEngine::GameObject* loadingIndicator;
};

class RoomListRow : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(RoomListRow, TrelmEngine::MonoBehaviour)
public:
    // False (nothing shown) for a key the room-state readers refuse.
    bool Setup(Tarnix::String* key);
    void OnClicked();

    Oxbel::UITexture* avatar;
    Oxbel::UILabel* monstersLabel;
    Oxbel::UILabel* stakeLabel;
    Tarnix::String* roomKey;
};

class OnlineMenuScreen : public Singleton<OnlineMenuScreen>
{
    TARNIX_CLASS(OnlineMenuScreen, Singleton<OnlineMenuScreen>)
public:
    void Start() override;
    void Back();
    void RefreshRooms();
    void CreateRoom();
    void JoinRoom();
    void OpenRanking();
    void SignIn();
    void OnSignedIn();
    void OpenStats();

    TrelmEngine::GameObject* lobby;
    TrelmEngine::GameObject* signInPrompt;
};

class OnlineStatsPopup : public Singleton<OnlineStatsPopup>
{
    TARNIX_CLASS(OnlineStatsPopup, Singleton<OnlineStatsPopup>)
public:
    void Open();
    void Close();

    PopupPanel* popup;
    Oxbel::UILabel* winsLabel;
    Oxbel::UILabel* lossesLabel;
    Oxbel::UILabel* winRateLabel;
    Oxbel::UILabel* matchPointsLabel;
    Oxbel::UILabel* pointsLabel;
};

void RegisterRoomScreens(Tarnix::Image* game);
} // namespace Game
