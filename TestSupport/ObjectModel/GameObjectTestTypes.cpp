/*
 * Logs the engine's calls on test components in one shared list, so a test can check their order
 * across objects. A TestComponent's handlers append their entry first and then run the matching
 * hook if the test set one, so whatever the hook triggers is logged after it. Messages reach
 * OnMessage through a callback that the class's init callback registers, which is why that is set
 * before the type is registered.
 */
#include "TestSupport/ObjectModel/GameObjectTestTypes.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "TestSupport/Core/TestClassIDs.h"

TRELM_IMPLEMENT_OBJECT_CLASS(TestComponent)
TRELM_IMPLEMENT_OBJECT_CLASS(TestDerivedComponent)
TRELM_IMPLEMENT_OBJECT_CLASS(TestScript)
TRELM_IMPLEMENT_OBJECT_CLASS(TestNamedObject)

MessageIdentifier kTestComponentMessage("TestMessage", MessageIdentifier::kNoOptions);

std::vector<std::string> TestComponent::s_Calls;
std::function<void(TestComponent&)> TestComponent::s_OnAwake;
std::function<void(TestComponent&)> TestComponent::s_OnWrite;

template<class TransferFunction>
void TestComponent::Transfer(TransferFunction& transfer)
{
    // The base fields have gone through by the time s_OnWrite runs, so a change the hook makes to
    // them misses this pass.
    Super::Transfer(transfer);
    if constexpr (TransferFunction::kIsWriting)
    {
        if (s_OnWrite)
            s_OnWrite(*this);
    }
}
TRELM_IMPLEMENT_SERIALIZE(TestComponent)

void TestComponent::AwakeFromLoad(int mode)
{
    // A component awoken before the test sets its label logs with an empty prefix: mode 3 gives
    // ":Awake 3".
    Log("Awake " + std::to_string(mode));
    if (s_OnAwake)
        s_OnAwake(*this);
}

void TestComponent::SupportedMessagesDidChange(uint32_t mask)
{
    Log("MaskChanged " + std::to_string(mask));
    if (onMaskChanged)
        onMaskChanged();
}

void TestComponent::WillDestroyComponent()
{
    Log("WillDestroy");
    if (onWillDestroy)
        onWillDestroy();
}

void TestComponent::Deactivate(int operation)
{
    Log("Deactivate " + std::to_string(operation));
    if (onDeactivate)
        onDeactivate();
}

void TestComponent::OnMessage(Object* receiver, int, void*)
{
    // The cast is unchecked; it relies on the callback being registered for TestComponent's type.
    TestComponent* component = static_cast<TestComponent*>(receiver);
    component->Log("Message");
    if (component->onMessage)
        component->onMessage();
}

void TestScript::AwakeFromLoad(int mode)
{
    // Scripts have no label, so the instance ID tells them apart: ID 12 in mode 3 logs "Script
    // 12:Awake 3".
    TestComponent::s_Calls.push_back("Script " + std::to_string(GetInstanceID()) + ":Awake " + std::to_string(mode));
}

namespace
{
    void InitializeTestComponent()
    {
        GetMessageHandler().RegisterMessageCallback(TestComponent::GetTypeStatic(), kTestComponentMessage, &TestComponent::OnMessage, nullptr);
    }
}

void RegisterGameObjectTestTypes()
{
    TypeManager& types = GetTypeManager();
    TypeRegistration component = MakeObjectTypeRegistration<TestComponent>("TestComponent", "", "Tests", TestClassIDs::kGameObjects + 1);
    component.initCallback = &InitializeTestComponent;
    types.RegisterType(component);
    types.RegisterType(MakeObjectTypeRegistration<TestDerivedComponent>("TestDerivedComponent", "", "Tests", TestClassIDs::kGameObjects + 2));
    types.RegisterType(MakeObjectTypeRegistration<TestNamedObject>("TestNamedObject", "", "Tests", TestClassIDs::kGameObjects + 3));
}

void RegisterScriptStandInTestType()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<TestScript>("MonoBehaviour", "", "Tests", 114));
}
