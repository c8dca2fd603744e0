#pragma once
// pnroUIBaseItemControl: the base of the UI controls that work through a UI item. It holds the
// item and sends the control's named messages to the item's message target. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroUIItem;

class pnroUIBaseItemControl : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroUIBaseItemControl, TE::MonoBehaviour)
public:
    // The bound item's notifyTarget; none without a live item.
    TE::GameObject* get_MessageTarget();
    // Ignored without a live item.
    void set_MessageTarget(TE::GameObject* target);
    // Sends with the engine's require-receiver option; no target or an empty name sends nothing,
    // a missing name is a null reference.
    void SendNamedMessage(Tarnix::String* methodName, Tarnix::Object* argument);
    static void SetActiveState(TE::GameObject* object, bool active);
    static void SetActiveStateIfAlive(TE::GameObject* object, bool active);

    pnroUIItem* boundItem;
};

void RegisterUIBaseItemControl(Tarnix::Image* game);
} // namespace Pennaro
