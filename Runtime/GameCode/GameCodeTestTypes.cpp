/*
 * Gives the frame-manager tests their object classes and registers them at consecutive IDs above
 * TestClassIDs::kGameCode. The behaviour and the message recorder append to static logs, so
 * entries from different instances land in one sequence that shows call order. Nothing here
 * empties those logs; a test that needs a fresh one has to clear it.
 */
#include "Runtime/GameCode/GameCodeTestTypes.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "TestSupport/Core/TestClassIDs.h"

TRELM_IMPLEMENT_OBJECT_CLASS(DelayedCallTarget)
TRELM_IMPLEMENT_OBJECT_CLASS(TestBehaviour)
TRELM_IMPLEMENT_OBJECT_CLASS(ChildrenChangedRecorder)
TRELM_IMPLEMENT_OBJECT_CLASS(ReferencingComponent)

template<class TransferFunction>
void ReferencingComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(target, "m_Target");
    transfer.Transfer(value, "m_Value");
}
TRELM_IMPLEMENT_SERIALIZE(ReferencingComponent)

std::vector<std::string> ChildrenChangedRecorder::s_Messages;
std::function<void(ChildrenChangedRecorder&)> ChildrenChangedRecorder::s_OnMessage;

void ChildrenChangedRecorder::InitializeClass()
{
    // The callback belongs to the class, so it reaches its object through receiver. The entry is
    // pushed before the hook runs, so a hook that reads s_Messages already finds it.
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnTransformChildrenChangedMessage, [](Object* receiver, int, void*) {
        s_Messages.push_back(std::string(static_cast<Component*>(receiver)->GetName()) + ":OnTransformChildrenChanged");
        if (s_OnMessage)
            s_OnMessage(*static_cast<ChildrenChangedRecorder*>(receiver));
    }, nullptr);
}

std::vector<std::string> TestBehaviour::s_Calls;

TestBehaviour::TestBehaviour(MemLabelId label)
    : Behaviour(label)
    , m_UpdateNode(this)
    , m_FixedUpdateNode(this)
    , m_LateUpdateNode(this)
{
}

void TestBehaviour::Update()
{
    s_Calls.push_back(label + ".Update");
    if (onUpdate)
        onUpdate();
}

void TestBehaviour::FixedUpdate()
{
    s_Calls.push_back(label + ".FixedUpdate");
}

void TestBehaviour::LateUpdate()
{
    s_Calls.push_back(label + ".LateUpdate");
}

void TestBehaviour::AddToManager()
{
    ++addCount;
    // Each manager gets its own node, so the behaviour can sit in three lists at once.
    // executionOrder is passed on at this point, so set it before the behaviour is added.
    GetBehaviourManager().AddBehaviour(m_UpdateNode, executionOrder);
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, executionOrder);
    GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, executionOrder);
}

void TestBehaviour::RemoveFromManager()
{
    ++removeCount;
    GetBehaviourManager().RemoveBehaviour(m_UpdateNode);
    GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode);
    GetLateBehaviourManager().RemoveBehaviour(m_LateUpdateNode);
}

void RegisterGameCodeTestTypes()
{
    TypeManager& types = GetTypeManager();
    types.RegisterType(MakeObjectTypeRegistration<DelayedCallTarget>("DelayedCallTarget", "", "Core", TestClassIDs::kGameCode + 1));
    types.RegisterType(MakeObjectTypeRegistration<TestBehaviour>("TestBehaviour", "", "Core", TestClassIDs::kGameCode + 2));
    TypeRegistration recorder = MakeObjectTypeRegistration<ChildrenChangedRecorder>("ChildrenChangedRecorder", "", "Core", TestClassIDs::kGameCode + 3);
    // Set before RegisterType so that the registration already carries the callback that installs
    // the message handler.
    recorder.initCallback = &ChildrenChangedRecorder::InitializeClass;
    types.RegisterType(recorder);
    types.RegisterType(MakeObjectTypeRegistration<ReferencingComponent>("ReferencingComponent", "", "Core", TestClassIDs::kGameCode + 4));
}
