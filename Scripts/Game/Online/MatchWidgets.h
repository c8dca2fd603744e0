#pragma once
// The online match's widgets: the match HUD with one panel per player, the match controller
// (the own board's kills and game over, the opponent's results and count), the player rows of
// the end screens, the quick messages with their cool-down, the sticker picker, the chat lines,
// the invitation rows and the objects shown only in online play. Main thread.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Game/Shell/Singletons.h"

namespace Tarnix
{
class Image;
class String;
class IEnumerator;
template<class T>
class List;
} // namespace Tarnix

namespace TrelmEngine
{
class Sprite;
}

namespace Oxbel
{
class UIGrid;
class UILabel;
class UITexture;
class UITrelm2DSprite;
class UIWidget;
} // namespace Oxbel

namespace Game
{
class ChatMessage;
class PlayerInfo;

class MatchPlayerPanel : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(MatchPlayerPanel, TrelmEngine::MonoBehaviour)
public:
    static constexpr float kBubbleSeconds = 2.5f;

    // The player, the room's monster count, the picture and flag.
    void Setup(PlayerInfo* info);
    void OnMonsterKilled();
    // Shown as max(n, 0).
    void SetMonsters(int32_t n);
    void ShowQuickMessage(int32_t index);
    Tarnix::IEnumerator* HideBubble();

    PlayerInfo* get_Player() { return player; }
    void set_Player(PlayerInfo* value);
    int32_t get_MonstersLeft() { return monstersLeft; }
    void set_MonstersLeft(int32_t value) { monstersLeft = value; }

    Oxbel::UITexture* avatar;
    Oxbel::UITexture* flag;
    Oxbel::UILabel* monstersLabel;
    TrelmEngine::GameObject* bubble;
    Oxbel::UILabel* bubbleLabel;
    PlayerInfo* player;
    int32_t monstersLeft;
};

class RoomPlayerRow : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(RoomPlayerRow, TrelmEngine::MonoBehaviour)
public:
    // The name, the winner or other-player text in its colour, the picture and flag.
    void Setup(PlayerInfo* info);

    Oxbel::UITexture* avatar;
    Oxbel::UITexture* flag;
    Oxbel::UILabel* nameLabel;
    Oxbel::UILabel* resultLabel;
};

class MatchHud : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(MatchHud, TrelmEngine::MonoBehaviour)
public:
    void Start();
    // The rows shown, panel i for player i, the seconds counted.
    void Init();
    Tarnix::IEnumerator* CountSeconds();
    void ShowSeconds();

    TrelmEngine::GameObject* rowContainer;
    Tarnix::List<MatchPlayerPanel*>* panels;
    Oxbel::UILabel* secondsLabel;
    int32_t seconds;
};

class MatchController : public Singleton<MatchController>
{
    TARNIX_CLASS(MatchController, Singleton<MatchController>)
public:
    // Takes the board's three online links.
    void Awake() override;
    // The single panel whose player is (is not) this connection; null when there is not one.
    MatchPlayerPanel* FindOwnRow();
    MatchPlayerPanel* FindOpponentRow();
    void OnOwnMonsterKilled();
    void OnOwnGameOver();
    void OnOpponentWon(Tarnix::String* socketId);
    void OnOpponentLost(Tarnix::String* socketId);
    void OnCountUpdate(Tarnix::String* socketId, int32_t count);

    Tarnix::List<MatchPlayerPanel*>* panels;
};

class QuickChatPanel : public Singleton<QuickChatPanel>
{
    TARNIX_CLASS(QuickChatPanel, Singleton<QuickChatPanel>)
public:
    static constexpr int32_t kPhraseCount = 14;
    static constexpr int32_t kCooldownSeconds = 3;

    static void TypeInitializer();
    // Nothing while the cool-down runs.
    void Show();
    void Hide();
    void StartCooldown();
    Tarnix::IEnumerator* Countdown();
    // The phrase of an index 0 to 13, else null.
    static Tarnix::String* PhraseText(int32_t index);

    TrelmEngine::GameObject* panel;
    Oxbel::UILabel* countdownLabel;
    int32_t cooldown;

    static inline Tarnix::List<Tarnix::String*>* Phrases = nullptr;
};

class QuickChatButton : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(QuickChatButton, TrelmEngine::MonoBehaviour)
public:
    void OnClick();

    int32_t index;
};

class QuickChatToggle : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(QuickChatToggle, TrelmEngine::MonoBehaviour)
public:
    void OnClick();

    bool closes;
};

class StickerPicker : public Singleton<StickerPicker>
{
    TARNIX_CLASS(StickerPicker, Singleton<StickerPicker>)
public:
    // One cell per sticker of the chat panel, index i + 1.
    void Populate();
    void Toggle();
    void Hide();

    TrelmEngine::GameObject* panel;
    bool shown;
    Oxbel::UIGrid* grid;
    TrelmEngine::GameObject* cellPrefab;
};

class StickerButton : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(StickerButton, TrelmEngine::MonoBehaviour)
public:
    void Setup(int32_t stickerIndex, TrelmEngine::Object* sticker);
    // Sends the sticker line and starts the chat's send cool-down.
    void OnClick();

    int32_t index;
    Oxbel::UITrelm2DSprite* sprite;
};

class ChatPanelToggle : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(ChatPanelToggle, TrelmEngine::MonoBehaviour)
public:
    void OnClick();

    bool open;
};

class ChatLineRow : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(ChatLineRow, TrelmEngine::MonoBehaviour)
public:
    static constexpr int32_t kWidth = 377;
    static constexpr int32_t kTextPadding = 50;
    static constexpr int32_t kStickerHeight = 69;

    void Setup(ChatMessage* shown);

    Oxbel::UIWidget* background;
    Oxbel::UIWidget* tinted;
    TrelmEngine::Color ownColor;
    Oxbel::UILabel* senderLabel;
    TrelmEngine::GameObject* textGroup;
    Oxbel::UILabel* textLabel;
    TrelmEngine::GameObject* stickerGroup;
    Oxbel::UITrelm2DSprite* stickerSprite;
    TrelmEngine::GameObject* noticeGroup;
    Oxbel::UITexture* picture;
    Oxbel::UITexture* flag;
    ChatMessage* message;
};

class InviteRow : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(InviteRow, TrelmEngine::MonoBehaviour)
public:
    void Setup(PlayerInfo* shown);
    // Once per user id for the process, and only from a room.
    void OnInviteClick();
    // The invitation popup's confirm action.
    void LoadOnlineMenu();

    Oxbel::UILabel* nameLabel;
    Oxbel::UITexture* picture;
    Oxbel::UITexture* flag;
    TrelmEngine::GameObject* inviteButton;
    PlayerInfo* user;
};

class OnlineOnlyObject : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(OnlineOnlyObject, TrelmEngine::MonoBehaviour)
public:
    void Start();

    TrelmEngine::GameObject* target;
};

void RegisterMatchWidgets(Tarnix::Image* game);
} // namespace Game
