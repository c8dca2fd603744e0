/*
 * Turns each mouse message a recorder receives into a line of text in a shared list, then lets the
 * test's hook act on it. The rest registers the recorder with the script runtime and the GUI
 * element with the native type manager.
 */
#include "Scripts/Engine/Core/SendMouseEventsTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "TestSupport/Core/TestClassIDs.h"

namespace SendMouseEventsTesting
{
TRELM_IMPLEMENT_OBJECT_CLASS(MouseTestElement)

void MouseRecorder::Record(const char* message)
{
    const auto* component = static_cast<const Trelm::Component*>(GetNativePointer());
    // A recorder without a native component or game object is listed as "?".
    const std::string owner = component != nullptr && component->GetGameObjectPtr() != nullptr ? component->GetGameObjectPtr()->GetName() : "?";
    // Recorded before the hook runs, since the hook may destroy this recorder's object.
    s_Received.push_back(owner + " " + message);
    if (s_Hook)
        s_Hook(*this, message);
}

void RegisterMouseRecorder()
{
    // The static's initialiser runs on the first call only, so each test's set-up can call this.
    static const bool s_Registered = [] {
        using Self = MouseRecorder;
        // Messages are found by these names, which must match the strings SendMouseEvents sends.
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

void ExportTest::RegisterMouseTestElement()
{
    using SendMouseEventsTesting::MouseTestElement;
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<MouseTestElement>("MouseTestElement", "", "Tests", TestClassIDs::kExport + 2));
}
