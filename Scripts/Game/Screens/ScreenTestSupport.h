#pragma once
// The screens' tests: the board fixture on frames of 1/30 s (a loaded save, a sound manager whose muted requests are
// logged, recording board links) with popups built in code: a root with its backdrop tweener and
// content objects with a move or a scale tweener, all hidden as scene data leaves them; labels
// and sprites of the widget kit; the scene loads asked for, read from the scene manager's refusal
// of names no build list holds.
#include "Scripts/Game/Board/BoardTestSupport.h"

#include <string>
#include <vector>

namespace Oxbel
{
class UILabel;
class UISprite;
class UITweener;
} // namespace Oxbel

namespace Game
{
class PopupPanel;
}

namespace GameTest
{
class ScreenFixture : public BoardFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A panel on an active holder; its root and content objects hidden.
    Game::PopupPanel* Popup(const char* name, bool withMove = true, bool withScale = false);
    Oxbel::UILabel* Label(const char* name);
    Oxbel::UISprite* Sprite(const char* name);
    static std::string Text(Oxbel::UILabel* label);
    // The scene names loaded since the last call (in order).
    std::vector<std::string> TakeLoads();
    // The logged lines of a sound's muted request since the last ClearLog.
    int Sounds(const char* clip) const;
};
} // namespace GameTest
