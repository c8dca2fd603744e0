/*
 * Registers the component, renderer, texture and GUI types of the camera tests with the type
 * manager and feeds engine messages into static state a test can read. Registration of the hook
 * type carries InitializeHook, which routes four messages to CullingTestHook::OnMessage; that logs
 * the message name and then runs the test's function. Log and functions are static, so instances
 * share them and a test has to clear what it sets.
 */
#include "Runtime/Rendering/Culling/CameraCullingTestTypes.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "TestSupport/Core/TestClassIDs.h"

TRELM_IMPLEMENT_OBJECT_CLASS(CullingTestHook)
TRELM_IMPLEMENT_OBJECT_CLASS(CullingSceneRenderer)
TRELM_IMPLEMENT_OBJECT_CLASS(BoundedTestRenderer)
TRELM_IMPLEMENT_OBJECT_CLASS(LightTestTexture)
TRELM_IMPLEMENT_OBJECT_CLASS(TestGUIElement)

std::function<void(CullingTestHook&, const char*)> CullingTestHook::s_OnMessage;
// Holds the name pointers themselves and no copies of the text, so the names must outlive the log.
std::vector<const char*> CullingTestHook::s_Messages;
std::vector<int32_t> TestGUIElement::s_Drawn;
std::function<void(TestGUIElement&)> TestGUIElement::s_OnDraw;
std::function<void(TestGUIElement&)> TestGUIElement::s_OnRect;

void CullingTestHook::OnMessage(Object* receiver, int messageID, void*)
{
    const char* message = GetMessageHandler().GetMessageByID(messageID).messageName;
    s_Messages.push_back(message);
    // The name is logged before this call, so the log is complete even when the function destroys
    // the receiver. Calling an empty std::function would throw, hence the test.
    if (s_OnMessage)
        s_OnMessage(*static_cast<CullingTestHook*>(receiver), message);
}

namespace
{
    void InitializeHook()
    {
        GetMessageHandler().RegisterMessageCallback(CullingTestHook::GetTypeStatic(), EngineMessages::kOnPreCullMessage, &CullingTestHook::OnMessage, nullptr);
        GetMessageHandler().RegisterMessageCallback(CullingTestHook::GetTypeStatic(), EngineMessages::kOnWillRenderObjectMessage, &CullingTestHook::OnMessage, nullptr);
        GetMessageHandler().RegisterMessageCallback(CullingTestHook::GetTypeStatic(), EngineMessages::kOnPreRenderMessage, &CullingTestHook::OnMessage, nullptr);
        GetMessageHandler().RegisterMessageCallback(CullingTestHook::GetTypeStatic(), EngineMessages::kOnPostRenderMessage, &CullingTestHook::OnMessage, nullptr);
    }
}

void RegisterCameraCullingTestTypes()
{
    TypeRegistration hook = MakeObjectTypeRegistration<CullingTestHook>("CullingTestHook", "", "Tests", TestClassIDs::kCamera + 1);
    // Set before RegisterType, which receives the registration with the callback in it.
    hook.initCallback = &InitializeHook;
    GetTypeManager().RegisterType(hook);
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<CullingSceneRenderer>("CullingSceneRenderer", "", "Tests", TestClassIDs::kCamera + 2));
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<LightTestTexture>("LightTestTexture", "", "Tests", TestClassIDs::kCamera + 3));
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<TestGUIElement>("TestGUIElement", "", "Tests", TestClassIDs::kCamera + 4));
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<BoundedTestRenderer>("BoundedTestRenderer", "", "Tests", TestClassIDs::kCamera + 5));
}
