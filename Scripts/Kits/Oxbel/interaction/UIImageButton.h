#pragma once
// UIImageButton ("Oxbel/UI/Image Button"): swaps the sprite name of a UISprite (its own, or the
// first below it) per state: normal, hover while highlighted, pressed, disabled while its
// collider is. Empty names take the sprite's name when the target is first found, and a name
// the target's atlas lacks changes nothing. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Oxbel
{
namespace TE = TrelmEngine;
class UISprite;

class UIImageButton : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIImageButton, TE::MonoBehaviour)
public:
    void Ctor() { pixelSnap = true; }
    // The object's 3-D collider is enabled, else its 2-D one; false without either.
    bool GetIsEnabled();
    // Switches the collider (3-D first) and shows the state's sprite; nothing without one.
    void SetIsEnabled(bool value);
    void SetSprite(Tarnix::String* name);

    void OnEnable();
    void OnHover(bool isOver);
    void OnPress(bool pressed);

    UISprite* target;
    Tarnix::String* normalSprite;
    Tarnix::String* hoverSprite;
    Tarnix::String* pressedSprite;
    Tarnix::String* disabledSprite;
    bool pixelSnap;

private:
    void UpdateImage();
    void FillEmptyNames();
};

void RegisterUIImageButton(Tarnix::Image* game);
} // namespace Oxbel
