#pragma once
// The online menu's public chat (the history once per scene, new lines as they come, text and
// sticker lines sent with a 3 s cool-down) and the online users popup with its invitations.
// Both need a saved player id and offer the social login until there is one. Main thread.
#include "Scripts/Engine/Core/Events/TrelmAction.h"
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
class UITweener;
} // namespace Oxbel

namespace Game
{
class ChatHistory;
class ChatMessage;
class OnlineReply;
class PlayerInfo;
class PopupPanel;
class UserListReply;

class ChatPanel : public Singleton<ChatPanel>
{
    TARNIX_CLASS(ChatPanel, Singleton<ChatPanel>)
public:
    using HistoryHandler = TrelmEngine::Events::TrelmAction<ChatHistory*>;
    using MessageHandler = TrelmEngine::Events::TrelmAction<ChatMessage*>;
    static constexpr float kConnectionCheckDelay = 0.5f;
    static constexpr float kCloseDelay = 0.6f;
    static constexpr float kSendCooldownSeconds = 3.0f;
    static constexpr float kHistoryScroll = -0.1f;

    void Open();
    void Close();
    void CloseClicked();
    // The second close handler: no click.
    void CloseSilently();
    void CheckConnection();
    void SendMessage();
    void StartSendCooldown();
    void OpenStickers();
    void LoginClicked();
    void OnLoggedIn();
    // The sticker named the prefix and the index; null when there is none or it was destroyed.
    TrelmEngine::Object* FindSticker(int32_t index);
    void OnChatHistory(ChatHistory* history);
    void OnChatMessage(ChatMessage* message);
    Tarnix::IEnumerator* ShowIfConnected();
    Tarnix::IEnumerator* DeactivateAfterClose();
    Tarnix::IEnumerator* SendCooldown();

    Oxbel::UITweener* slideTween;
    Oxbel::UITweener* fadeTween;
    TrelmEngine::GameObject* sendButton;
    TrelmEngine::GameObject* sendIcon;
    TrelmEngine::GameObject* loginPrompt;
    TrelmEngine::GameObject* inputArea;
    TrelmEngine::GameObject* onlineContent;
    Oxbel::UIInput* messageInput;
    Oxbel::UIGrid* messageTable;
    TrelmEngine::GameObject* messageRowPrefab;
    Tarnix::List<TrelmEngine::Object*>* stickers;
    HistoryHandler* historyHandler;
    MessageHandler* messageHandler;
    bool historyLoaded;

private:
    void AddRow(ChatMessage* message);
};

class OnlineUsersPopup : public Singleton<OnlineUsersPopup>
{
    TARNIX_CLASS(OnlineUsersPopup, Singleton<OnlineUsersPopup>)
public:
    void Open();
    void RequestUsers();
    void OnUsersReply(OnlineReply* reply);
    void ShowUsers(UserListReply* reply);
    void Fill(Tarnix::List<PlayerInfo*>* users);
    void Close();
    void Invite();
    // The login's callback: the profile uploaded, then the share.
    void OnLoggedInForInvite();
    void Share();
    void NoOp() {}

    PopupPanel* popup;
    TrelmEngine::GameObject* loadingIndicator;
    TrelmEngine::GameObject* rowPrefab;
    Oxbel::UIGrid* grid;
    bool loaded;
};

void RegisterChatPanel(Tarnix::Image* game);
} // namespace Game
