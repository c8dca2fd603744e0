/*
 * Gives the UI tests a component type whose two message callbacks lead to static state, a hook and
 * a counter. RegisterUITestTypes passes InitializeClass as the type's init callback, and that is
 * where both handlers are installed.
 */
#include "Modules/UI/CanvasTestTypes.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "TestSupport/Core/TestClassIDs.h"

TRELM_IMPLEMENT_OBJECT_CLASS(CanvasDimensionsReceiver)

std::function<void(CanvasDimensionsReceiver&)> CanvasDimensionsReceiver::s_OnMessage;
int CanvasDimensionsReceiver::s_GroupMessages = 0;

void CanvasDimensionsReceiver::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnRectTransformDimensionsChangeMessage, [](Object* receiver, int, void*) {
        // With no hook set the message is ignored; calling an empty std::function would throw.
        if (s_OnMessage)
            s_OnMessage(*static_cast<CanvasDimensionsReceiver*>(receiver));
    }, nullptr);
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnCanvasGroupChangedMessage, [](Object*, int, void*) { ++s_GroupMessages; }, nullptr);
}

void RegisterUITestTypes()
{
    TypeRegistration receiver = MakeObjectTypeRegistration<CanvasDimensionsReceiver>("CanvasDimensionsReceiver", "", "UITests", TestClassIDs::kUI + 1);
    receiver.initCallback = &CanvasDimensionsReceiver::InitializeClass;
    GetTypeManager().RegisterType(receiver);
}
