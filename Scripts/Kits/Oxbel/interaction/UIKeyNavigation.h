#pragma once
// UIKeyNavigation ("Oxbel/Interaction/Key Navigation"): its object is a stop of directional
// navigation. Arrow keys, a controller's directions and Tab move the hover to the named neighbour
// of that direction when it is navigable, else to the nearest navigable stop that way (within
// 45 degrees, the cross axis weighing twice; the later of equal scores), as the constraint
// allows. One step a frame for all stops together; none while a popup list is open.
// UIButtonKeys ("Oxbel/Interaction/Button Keys (Legacy)") is its older form: its references to
// other UIButtonKeys move into the targets at each enable. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Kits/Oxbel/core/ObjectList.h"

namespace Tarnix
{
class Image;
}

namespace Oxbel
{
namespace TE = TrelmEngine;

class UIKeyNavigation : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIKeyNavigation, TE::MonoBehaviour)
public:
    enum class Constraint : int32_t
    {
        None = 0,
        Vertical = 1,
        Horizontal = 2,
        Explicit = 3,
    };

    // The stop of the event camera's hovered object, or none.
    static UIKeyNavigation* GetCurrent();
    bool GetIsNavigable();
    // Set, active, and with an enabled 3-D collider, else an enabled 2-D one.
    static bool IsNavigable(TE::GameObject* go);

    virtual void OnEnable();
    void OnDisable();
    void Start();

    TE::GameObject* GetLeft();
    TE::GameObject* GetRight();
    TE::GameObject* GetUp();
    TE::GameObject* GetDown();
    // The nearest navigable stop along the local direction; none when nothing lies that way.
    TE::GameObject* Get(TE::Vector3 direction, float xWeight, float yWeight);
    // The widget's centre (else the position) in world space, on the screen when an event
    // camera draws the object's layer.
    static TE::Vector3 GetCenter(TE::GameObject* go);

    void OnNavigate(TE::KeyCode key);
    void OnKey(TE::KeyCode key);
    void OnClick();

    static void Cctor();

    int32_t constraint;
    TE::GameObject* onUp;
    TE::GameObject* onDown;
    TE::GameObject* onLeft;
    TE::GameObject* onRight;
    TE::GameObject* onClick;
    TE::GameObject* onTab;
    bool selectAtStart;
    bool started;

    static inline ObjectList* list = nullptr;
    static inline int32_t lastFrame = 0;

private:
    // False while a popup list is open or a stop already moved this frame (else this frame is
    // taken).
    static bool TakeFrame();
};

class UIButtonKeys : public UIKeyNavigation
{
    TARNIX_CLASS(UIButtonKeys, UIKeyNavigation)
public:
    void OnEnable() override;
    void Upgrade();

    UIButtonKeys* legacyOnClick;
    UIButtonKeys* legacyOnUp;
    UIButtonKeys* legacyOnDown;
    UIButtonKeys* legacyOnLeft;
    UIButtonKeys* legacyOnRight;
};

void RegisterUIKeyNavigation(Tarnix::Image* game);
} // namespace Oxbel
