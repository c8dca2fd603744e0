#pragma once
// The screen that closes a cleared single-player level (its score and seconds recorded on the
// track, the level achievements advanced), the general message popup (title, message, yes and
// no), the popup pointing to the store page when the configuration asks for it, and small
// scripts of the screens: the counting score and best labels, a sprite-animator starter, a
// three-way selection and two field attributes. The level-cleared screen takes over the board's
// link as it wakes. Main thread.
#include "Platform/Tarnix/Corlib.h"
#include "Scripts/Game/Shell/DelayedTask.h"
#include "Scripts/Game/Shell/Singletons.h"

namespace Tarnix
{
class Image;
}

namespace Oxbel
{
class UIGrid;
class UILabel;
} // namespace Oxbel

namespace Pennaro
{
class pnroSpriteAnimator;
}

namespace Game
{
class CountUpLabel;
class ModeLeaderboardRow;
class PopupPanel;

class LevelClearedScreen : public Singleton<LevelClearedScreen>
{
    TARNIX_CLASS(LevelClearedScreen, Singleton<LevelClearedScreen>)
public:
    // The board's level-cleared link.
    void Awake() override;
    void Open();
    // The next level of the track, or the track scene once all are cleared.
    void Next();
    void Home();

    PopupPanel* popup;
    ModeLeaderboardRow* leaderRow;
    Oxbel::UILabel* scoreLabel;
    Oxbel::UILabel* timeLabel;
};

class MessagePopup : public Singleton<MessagePopup>
{
    TARNIX_CLASS(MessagePopup, Singleton<MessagePopup>)
public:
    // A null action keeps the one stored before.
    void Show(Tarnix::String* title, Tarnix::String* message, Callback* yes, Callback* no);
    void SingleButton();
    void HideYes();
    void Yes();
    void No();
    void Dismiss();
    void Close();

    PopupPanel* popup;
    Oxbel::UILabel* messageLabel;
    Oxbel::UILabel* titleLabel;
    Oxbel::UIGrid* buttonGrid;
    TrelmEngine::GameObject* yesButton;
    TrelmEngine::GameObject* noButton;
    Callback* onYes;
    Callback* onNo;

private:
    void Relayout();
};

class StoreLinkPopup : public Singleton<StoreLinkPopup>
{
    TARNIX_CLASS(StoreLinkPopup, Singleton<StoreLinkPopup>)
public:
    static constexpr float kOpenDelay = 0.5f;

    // With the configuration's promoPopupMode above 1, the popup 0.5 s later (if still so).
    void Start() override;
    void DelayedOpen();
    void Open();
    void Close();
    void OpenStorePage();
    void Later();

    PopupPanel* popup;
    // Closed once in this run: never again until the next launch.
    static inline bool dismissed = false;
};

class ScoreLabels : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(ScoreLabels, TrelmEngine::MonoBehaviour)
public:
    void Refresh();

    CountUpLabel* scoreLabel;
    CountUpLabel* bestLabel;
};

class AnimationStarter : public Singleton<AnimationStarter>
{
    TARNIX_CLASS(AnimationStarter, Singleton<AnimationStarter>)
public:
    void Awake() override;
    void Play();

    Pennaro::pnroSpriteAnimator* animator;
};

class ModeTabs : public Singleton<ModeTabs>
{
    TARNIX_CLASS(ModeTabs, Singleton<ModeTabs>)
public:
    bool IsFirst() { return selected == 0; }
    bool IsSecond() { return selected == 1; }
    bool IsThird() { return selected == 2; }

    int32_t selected;
};

// A field's range for the editor (applied once, 0 to 1).
class RangeFieldAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(RangeFieldAttribute, Tarnix::Attribute)
public:
    float min;
    float max;
};

// A field's type hint for the editor; stores nothing.
class TypeHintAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(TypeHintAttribute, Tarnix::Attribute)
};

void RegisterEndScreens(Tarnix::Image* game);
} // namespace Game
