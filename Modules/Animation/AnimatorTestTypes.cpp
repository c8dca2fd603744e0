/*
 * Connects four test classes to the engine's messages, so that animator tests can see what an
 * animator sends and act in the middle of its pass. RegisterAnimatorTestTypes gives each class an
 * init callback, and that callback registers the handlers. The three receivers record a message in
 * static state and then run an optional hook, while AnimatorUser counts per object. Because the
 * static state outlives the receivers, a test has to reset the counts and hooks it uses.
 */
#include "Modules/Animation/AnimatorTestTypes.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "TestSupport/Core/TestClassIDs.h"

TRELM_IMPLEMENT_OBJECT_CLASS(AnimatorUser)
TRELM_IMPLEMENT_OBJECT_CLASS(RootMotionReceiver)
TRELM_IMPLEMENT_OBJECT_CLASS(MoveReceiver)
TRELM_IMPLEMENT_OBJECT_CLASS(IKReceiver)

std::vector<int32_t> IKReceiver::s_Layers;
// Must be emptied after use: a hook may capture a test's locals by reference, which would dangle
// in the next test.
std::function<void(IKReceiver&)> IKReceiver::s_OnMessage;

void IKReceiver::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnAnimatorIKMessage, [](Object* receiver, int, void* data) {
        // The layer is recorded before the hook runs, so it is kept even when the hook destroys
        // the receiver. Nothing touches the receiver after the hook.
        s_Layers.push_back(static_cast<const MessageData*>(data)->intValue);
        if (s_OnMessage)
            s_OnMessage(*static_cast<IKReceiver*>(receiver));
    }, &NonObjectTypes::Int);
}

int MoveReceiver::s_Received = 0;
std::function<void(MoveReceiver&)> MoveReceiver::s_OnMessage;

void MoveReceiver::InitializeClass()
{
    // This message carries no data, hence the null parameter type; a type that differs from the
    // message's own gets the handler refused when callbacks are resolved.
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnAnimatorMoveMessage, [](Object* receiver, int, void*) {
        ++s_Received;
        if (s_OnMessage)
            s_OnMessage(*static_cast<MoveReceiver*>(receiver));
    }, nullptr);
}

int RootMotionReceiver::s_Received = 0;
std::function<void(RootMotionReceiver&)> RootMotionReceiver::s_OnMessage;

void RootMotionReceiver::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnAnimatorMoveBuiltinMessage, [](Object* receiver, int, void*) {
        ++s_Received;
        if (s_OnMessage)
            s_OnMessage(*static_cast<RootMotionReceiver*>(receiver));
    }, &NonObjectTypes::RootMotionData);
}

namespace
{
// The unchecked cast holds because these handlers are registered for AnimatorUser alone.
void CountModified(Object* receiver, int, void*) { ++static_cast<AnimatorUser*>(receiver)->modified; }
void CountDeleted(Object* receiver, int, void*) { ++static_cast<AnimatorUser*>(receiver)->deleted; }

void InitializeAnimatorUser()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(AnimatorUser::GetTypeStatic(), EngineMessages::kOnDidModifyMotionMessage, &CountModified, nullptr);
    handler.RegisterMessageCallback(AnimatorUser::GetTypeStatic(), EngineMessages::kOnDidDeleteMotionMessage, &CountDeleted, nullptr);
}
} // namespace

void RegisterAnimatorTestTypes()
{
    // The four classes take the offsets 13 to 16, and a further test class needs an ID of its own.
    TypeRegistration user = MakeObjectTypeRegistration<AnimatorUser>("AnimatorUser", "", "Tests", TestClassIDs::kAnimation + 13);
    // Set before RegisterType receives the registration, as for the three below.
    user.initCallback = &InitializeAnimatorUser;
    GetTypeManager().RegisterType(user);
    TypeRegistration receiver = MakeObjectTypeRegistration<RootMotionReceiver>("RootMotionReceiver", "", "Tests", TestClassIDs::kAnimation + 14);
    receiver.initCallback = &RootMotionReceiver::InitializeClass;
    GetTypeManager().RegisterType(receiver);
    TypeRegistration mover = MakeObjectTypeRegistration<MoveReceiver>("MoveReceiver", "", "Tests", TestClassIDs::kAnimation + 15);
    mover.initCallback = &MoveReceiver::InitializeClass;
    GetTypeManager().RegisterType(mover);
    TypeRegistration ik = MakeObjectTypeRegistration<IKReceiver>("IKReceiver", "", "Tests", TestClassIDs::kAnimation + 16);
    ik.initCallback = &IKReceiver::InitializeClass;
    GetTypeManager().RegisterType(ik);
}
