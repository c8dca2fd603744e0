#pragma once
// UIControlSchemeSwitch: shows or hides one object by the event camera's input scheme (hints for
// mouse, touch or controller only while that input is in use), applied on enable and at every
// scheme change while enabled. A destroyed object is left alone. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace Oxbel
{
namespace TE = TrelmEngine;

class UIControlSchemeSwitch : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIControlSchemeSwitch, TE::MonoBehaviour)
public:
    void Ctor() { showForController = true; }
    void OnEnable();
    void OnDisable();
    void ApplyScheme();

    TE::GameObject* switchedObject;
    bool showForMouse;
    bool showForTouch;
    bool showForController;
};

void RegisterUIControlSchemeSwitch(Tarnix::Image* game);
} // namespace Oxbel
