/*
 * Implements what components share, mostly by passing work on to the game object they are attached
 * to. Name, activity and broadcast messages go through m_GameObject, and each of these methods
 * checks it for null because a component can be detached. HandleMessageIfSupported instead
 * addresses this component alone.
 */
#include "Runtime/BaseClasses/Component.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#define TRELM_LOG_SOURCE "Runtime/BaseClasses/GameObject"

namespace Trelm
{
TRELM_IMPLEMENT_OBJECT_CLASS(Component)

void Component::SetEnabled(bool enabled)
{
    (void)enabled;
    // The base class has no flag to change, so the request is only logged, with the instance ID
    // and class name to show which component received it.
    TRELM_WARNING_OBJECT(GetInstanceID(),
        "Component of class '%s' does not support SetEnabled calls. Do not call SetEnabled on this class.", GetType()->className);
}

const char* Component::GetName() const
{
    return m_GameObject != nullptr ? m_GameObject->GetName() : GetType()->className;
}

void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

bool Component::IsActive() const
{
    // A detached component counts as inactive.
    return m_GameObject != nullptr && m_GameObject->IsActive();
}

void Component::SendMessageAny(const MessageIdentifier& message, void* data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessageAny(message, data);
}

void Component::HandleMessageIfSupported(const MessageIdentifier& message, void* data)
{
    // Handlers are looked up by the pair of runtime type index and message ID. The check comes
    // first, so a message the class has no callback for is dropped silently.
    const uint32_t typeIndex = GetRuntimeTypeIndex();
    MessageHandler& handler = GetMessageHandler();
    if (handler.HasMessageCallback(typeIndex, message.messageID))
        handler.HandleMessage(this, typeIndex, message.messageID, data);
}

int32_t Component::CollectGameObjectReference() const
{
    return m_GameObject != nullptr ? m_GameObject->GetInstanceID() : 0;
}

// A copy keeps its own game object: the cloner restores the link itself.
template<class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // When the copying flag is set the field is skipped entirely, so neither reading nor writing a
    // copy touches m_GameObject; in other transfers it goes after the base class's data.
    if ((transfer.GetFlags() & kIsCopyingObject) == 0)
        transfer.TransferObjectPointer(m_GameObject, "m_GameObject", kStrongPPtrMask | 0x1);
}
TRELM_IMPLEMENT_SERIALIZE(Component)
}
