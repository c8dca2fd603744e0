/*
 * Logs 2-D contact messages as text so that tests can check what arrived and in what order.
 * RegisterPhysics2DTestTypes hands the type system an init callback, which subscribes OnMessage to
 * the six enter, stay and exit messages. OnMessage then appends to lists shared by all recorders
 * and calls the receiving recorder's own hook.
 */
#include "Modules/Physics2D/ContactRecorder2DTestSupport.h"

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/PhysicsContacts2D.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "TestSupport/Core/TestClassIDs.h"

TRELM_IMPLEMENT_OBJECT_CLASS(ContactRecorder2D)

std::vector<std::string> ContactRecorder2D::s_Messages;
std::vector<ContactPairRecord> ContactRecorder2D::s_Snapshots;

namespace
{
    const MessageIdentifier* const kRecorded[] = {
        &EngineMessages::kOnCollisionEnter2DMessage, &EngineMessages::kOnCollisionStay2DMessage, &EngineMessages::kOnCollisionExit2DMessage,
        &EngineMessages::kOnTriggerEnter2DMessage,   &EngineMessages::kOnTriggerStay2DMessage,   &EngineMessages::kOnTriggerExit2DMessage,
    };

    std::string NameOf(int32_t instanceID)
    {
        // An ID that resolves to no collider, or to one without a game object, still gives a
        // printable name.
        const Collider2D* collider = dynamic_cast<Collider2D*>(Object::IDToPointer(instanceID));
        return collider != nullptr && collider->GetGameObjectPtr() != nullptr ? collider->GetGameObjectPtr()->GetName() : "(gone)";
    }
}

void ContactRecorder2D::InitializeClass()
{
    for (const MessageIdentifier* message : kRecorded)
        GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), *message, &OnMessage, message->parameterType);
}

void ContactRecorder2D::OnMessage(Object* receiver, int messageID, void* data)
{
    ContactRecorder2D& recorder = *static_cast<ContactRecorder2D*>(receiver);
    const MessageData& message = *static_cast<const MessageData*>(data);
    const char* name = GetMessageHandler().GetMessageByID(messageID).messageName;
    int32_t other = 0;
    // Collision messages carry a pair record, others an object pointer. The receiver may be either
    // side of the pair: with low 10, high 14 and receiver 10, the other is 14. A message with no
    // object leaves the ID at 0.
    if (message.type == &NonObjectTypes::Collision2D)
    {
        const ContactPairRecord& snapshot = *static_cast<const ContactPairRecord*>(message.pointerValue);
        other = snapshot.receiver == snapshot.key.low ? snapshot.key.high : snapshot.key.low;
        s_Snapshots.push_back(snapshot);
    }
    else if (message.objectValue != nullptr)
        other = message.objectValue->GetInstanceID();
    s_Messages.push_back(std::string(recorder.GetGameObject().GetName()) + ":" + name + " " + NameOf(other));
    // Called last, so the hook finds its own message already in the list.
    if (recorder.onMessage)
        recorder.onMessage(name, other);
}

void RegisterPhysics2DTestTypes()
{
    TypeRegistration recorder = MakeObjectTypeRegistration<ContactRecorder2D>("ContactRecorder2D", "", "Tests", TestClassIDs::kPhysics2D + 1);
    recorder.initCallback = &ContactRecorder2D::InitializeClass;
    GetTypeManager().RegisterType(recorder);
}
