#include "Scripts/Engine/Core/SendMouseEventsTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"

namespace SendMouseEventsTesting
{
void MouseRecorder::Record(const char* message)
{
    const auto* component = static_cast<const Trelm::Component*>(GetNativePointer());
    const std::string owner = component != nullptr && component->GetGameObjectPtr() != nullptr ? component->GetGameObjectPtr()->GetName() : "?";
    s_Received.push_back(owner + " " + message);
    if (s_Hook)
        s_Hook(*this, message);
}

void RegisterMouseRecorder()
{
    static const bool s_Registered = [] {
        using Self = MouseRecorder;
        Tarnix::ClassBuilder<Self>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "MouseRecorder")
            .Method("OnMouseDown", &Self::OnMouseDown)
            .Method("OnMouseUpAsButton", &Self::OnMouseUpAsButton)
            .Method("OnMouseUp", &Self::OnMouseUp)
            .Method("OnMouseDrag", &Self::OnMouseDrag)
            .Method("OnMouseOver", &Self::OnMouseOver)
            .Method("OnMouseExit", &Self::OnMouseExit)
            .Method("OnMouseEnter", &Self::OnMouseEnter);
        return true;
    }();
    (void)s_Registered;
}
} // namespace SendMouseEventsTesting
