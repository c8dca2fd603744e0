#include "Scripts/Kits/Oxbel/interaction/PlayTrigger.h"

#include "Scripts/Kits/Oxbel/events/UICamera.h"

namespace Oxbel
{
bool ActivatedUnderCurrentPointer(int32_t playOn, TE::GameObject* object, bool activated)
{
    if (PointerState* touch = UICamera::currentPointer)
    {
        if (IsTrigger(playOn, PlayTrigger::OnPressTrigger) || IsTrigger(playOn, PlayTrigger::OnPressDownTrigger))
            activated = touch->pressedObject == object;
        if (IsTrigger(playOn, PlayTrigger::OnHoverTrigger) || IsTrigger(playOn, PlayTrigger::OnHoverInTrigger))
            activated = touch->currentObject == object;
    }
    return activated;
}

} // namespace Oxbel
