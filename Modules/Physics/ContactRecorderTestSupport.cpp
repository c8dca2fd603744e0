/*
 * Turns the physics messages sent to test components into text and copied records that a test can
 * compare. Each class registers its callbacks in InitializeClass, which runs through the init
 * callback given at type registration. ContactRecorder and StayRecorder share one handler and two
 * static lists, so the order of messages across objects is kept. RegisterPhysicsTestTypes has to
 * run before a test creates any of these components.
 */
#include "Modules/Physics/ContactRecorderTestSupport.h"

#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Input/TimeManager.h"
#include "TestSupport/Core/TestClassIDs.h"

TRELM_IMPLEMENT_OBJECT_CLASS(ContactRecorder)
TRELM_IMPLEMENT_OBJECT_CLASS(StayRecorder)
TRELM_IMPLEMENT_OBJECT_CLASS(ControllerHitRecorder)

void ControllerHitRecorder::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnControllerColliderHitMessage,
        [](Object* receiver, int, void*) {
            ControllerHitRecorder& recorder = *static_cast<ControllerHitRecorder*>(receiver);
            // Counted before the hook runs, so the hook already sees this hit.
            ++recorder.hits;
            if (recorder.onHit)
                recorder.onHit();
        },
        EngineMessages::kOnControllerColliderHitMessage.parameterType);
}

// Shared by all recorders and not cleared anywhere here, so a test that needs empty lists must
// clear them itself.
std::vector<std::string> ContactRecorder::s_Messages;
std::vector<ContactRecord> ContactRecorder::s_Collisions;

namespace
{
const MessageIdentifier* const kRecorded[] = {
    &EngineMessages::kOnCollisionEnterMessage, &EngineMessages::kOnCollisionStayMessage, &EngineMessages::kOnCollisionExitMessage,
    &EngineMessages::kOnTriggerEnterMessage, &EngineMessages::kOnTriggerExitMessage,
};

// Gives "(none)" for a null object, for one that is not a component and for a component without a
// game object. The cast of a null pointer is null, so no separate check is needed.
std::string NameOf(const Object* object)
{
    const auto* component = dynamic_cast<const Trelm::Component*>(object);
    return component != nullptr && component->GetGameObjectPtr() != nullptr ? component->GetGameObjectPtr()->GetName() : "(none)";
}
}

void ContactRecorder::InitializeClass()
{
    for (const MessageIdentifier* message : kRecorded)
        GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), *message, &OnMessage, message->parameterType);
}

void StayRecorder::InitializeClass()
{
    // Registers only the extra message; the others reach this class through the callbacks of its
    // base type.
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnTriggerStayMessage, &OnMessage,
                                                EngineMessages::kOnTriggerStayMessage.parameterType);
}

// Declares collision messages only. The trigger messages are handled too but have no bit here.
uint32_t ContactRecorder::GetSupportedMessages()
{
    return SupportedMessageBit(EngineMessages::kOnCollisionEnterMessage) | SupportedMessageBit(EngineMessages::kOnCollisionExitMessage)
        | SupportedMessageBit(EngineMessages::kOnCollisionStayMessage);
}

uint32_t StayRecorder::GetSupportedMessages()
{
    return ContactRecorder::GetSupportedMessages() | SupportedMessageBit(EngineMessages::kOnTriggerStayMessage);
}

void ContactRecorder::OnMessage(Object* receiver, int messageID, void* data)
{
    ContactRecorder& recorder = *static_cast<ContactRecorder*>(receiver);
    const MessageData& message = *static_cast<const MessageData*>(data);
    const char* name = GetMessageHandler().GetMessageByID(messageID).messageName;
    std::string other;
    // The payload type tells which member of the message is valid: a collision carries a pointer
    // to a contact record, the others carry an object.
    if (message.type == &NonObjectTypes::Collision)
    {
        const ContactRecord& record = *static_cast<const ContactRecord*>(message.pointerValue);
        s_Collisions.push_back(record);
        // The side flag tells which side the receiver is on: 0 means it is A, so the other one is
        // collider B.
        other = NameOf(record.sideFlag == 0 ? record.colliderB : record.colliderA);
    }
    else
        other = NameOf(message.objectValue);
    // A box touching a floor gives "Box:OnCollisionEnter Floor".
    s_Messages.push_back(std::string(recorder.GetGameObject().GetName()) + ":" + name + " " + other);
    // The message is already in the list when the hook runs, so the hook can read it there.
    if (recorder.onMessage)
        recorder.onMessage(name);
}

void RegisterPhysicsTestTypes()
{
    RegisterPhysicsTypes();
    // Mesh colliders cook meshes and read a mesh filter's.
    Mesh::RegisterClass();
    MeshFilter::RegisterClass();
    // The bodies' tests read the clock.
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<TimeManager>("TimeManager", "", "Core", 5));
    TypeRegistration recorder = MakeObjectTypeRegistration<ContactRecorder>("ContactRecorder", "", "Tests", TestClassIDs::kPhysics + 1);
    // Set before RegisterType, because the callback travels in the registration.
    recorder.initCallback = &ContactRecorder::InitializeClass;
    GetTypeManager().RegisterType(recorder);
    // Registered after ContactRecorder, the class it derives from. The three test types use
    // different offsets, so their class IDs do not clash.
    TypeRegistration stay = MakeObjectTypeRegistration<StayRecorder>("StayRecorder", "", "Tests", TestClassIDs::kPhysics + 2);
    stay.initCallback = &StayRecorder::InitializeClass;
    GetTypeManager().RegisterType(stay);
    TypeRegistration hits = MakeObjectTypeRegistration<ControllerHitRecorder>("ControllerHitRecorder", "", "Tests", TestClassIDs::kPhysics + 3);
    hits.initCallback = &ControllerHitRecorder::InitializeClass;
    GetTypeManager().RegisterType(hits);
}
