#pragma once
// Navigation: how a selectable finds its neighbours (its mode and the four explicit ones), equal
// when the modes are and each neighbour is under engine-object equality; and SpriteState, the
// sprites of the sprite-swap transition. Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Sprite;
}

namespace CanvasUI
{
class Selectable;

// Horizontal and Vertical are bits: Automatic permits both searches.
enum class NavigationMode : int32_t
{
    None = 0,
    Horizontal = 1,
    Vertical = 2,
    Automatic = 3,
    Explicit = 4,
};
TARNIX_ENUM(NavigationMode)

struct Navigation
{
    TARNIX_VALUE_TYPE(Navigation)

    // Automatic, no neighbours.
    static Navigation GetDefaultNavigation();

    NavigationMode GetMode() const { return m_Mode; }
    void SetMode(NavigationMode value) { m_Mode = value; }
    Selectable* GetSelectOnUp() const { return m_SelectOnUp; }
    void SetSelectOnUp(Selectable* value);
    Selectable* GetSelectOnDown() const { return m_SelectOnDown; }
    void SetSelectOnDown(Selectable* value);
    Selectable* GetSelectOnLeft() const { return m_SelectOnLeft; }
    void SetSelectOnLeft(Selectable* value);
    Selectable* GetSelectOnRight() const { return m_SelectOnRight; }
    void SetSelectOnRight(Selectable* value);

    bool Equals(const Navigation& other) const;
    bool Equals(Tarnix::Object* other) const;

    NavigationMode m_Mode;
    Selectable* m_SelectOnUp;
    Selectable* m_SelectOnDown;
    Selectable* m_SelectOnLeft;
    Selectable* m_SelectOnRight;
};

struct SpriteState
{
    TARNIX_VALUE_TYPE(SpriteState)

    TrelmEngine::Sprite* GetHighlightedSprite() const { return m_HighlightedSprite; }
    void SetHighlightedSprite(TrelmEngine::Sprite* value);
    TrelmEngine::Sprite* GetPressedSprite() const { return m_PressedSprite; }
    void SetPressedSprite(TrelmEngine::Sprite* value);
    TrelmEngine::Sprite* GetSelectedSprite() const { return m_SelectedSprite; }
    void SetSelectedSprite(TrelmEngine::Sprite* value);
    TrelmEngine::Sprite* GetDisabledSprite() const { return m_DisabledSprite; }
    void SetDisabledSprite(TrelmEngine::Sprite* value);

    // Field by field, each sprite under engine-object equality.
    bool Equals(const SpriteState& other) const;
    bool Equals(Tarnix::Object* other) const;

    TrelmEngine::Sprite* m_HighlightedSprite;
    TrelmEngine::Sprite* m_PressedSprite;
    TrelmEngine::Sprite* m_SelectedSprite;
    TrelmEngine::Sprite* m_DisabledSprite;
};

void RegisterNavigation(Tarnix::Image* image);
} // namespace CanvasUI
