// The particle messages to scripts after an update: "OnParticleCollision" per collider hit and
// "OnParticleTrigger" with the trigger lists to read.
#include "Modules/ParticleSystem/System/ParticleSystem.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>

namespace
{
    // Components may not be destroyed immediately while the messages go out.
    constexpr uint32_t kImmediateDestroyRefused = 1;
    // The game object's activation is being changed.
    constexpr int kActivationChanging = 8;

    // The live game object of an instance: itself or its component's.
    GameObject* GameObjectOf(int32_t instanceID)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr)
            return nullptr;
        if (object->IsDerivedFrom(GameObject::GetTypeStatic()))
            return static_cast<GameObject*>(object);
        if (object->IsDerivedFrom(Trelm::Component::GetTypeStatic()))
            return static_cast<Trelm::Component*>(object)->GetGameObjectPtr();
        return nullptr;
    }
}

void ParticleSystem::SendParticleMessages()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || (gameObject->GetActivationState() & kActivationChanging) != 0)
        return;
    const uint32_t previous = SetDisallowSendMessageFlags(GetDisallowSendMessageFlags() | kImmediateDestroyRefused);
    const CollisionModule& collision = m_Modules->collision;
    if (collision.enabled && collision.collisionMessages)
        SendCollisionMessages();
    const int32_t self = GetInstanceID();
    if (Object::StillExists(self, this) && m_Modules->trigger.enabled)
    {
        gameObject = GetGameObjectPtr();
        if (gameObject != nullptr)
            gameObject->SendMessageAny(EngineMessages::kOnParticleTriggerMessage, nullptr);
        // The receiver may have set ages through the lists: no life is taken further than death.
        if (Object::StillExists(self, this))
        {
            ParticleBuffer& particles = *m_Particles;
            for (size_t i = 0; i < particles.GetParticleCount(); ++i)
                particles.agePercent[i] = std::min(particles.agePercent[i], 100.00001f);
        }
    }
    if (Object::StillExists(self, this))
        for (dynamic_array<uint32_t>& list : m_Particles->triggerLists)
            list.clear();
    SetDisallowSendMessageFlags(previous);
}

void ParticleSystem::SendCollisionMessages()
{
    // A receiver may stop, clear or restart this system: the messages go by a copy, and every
    // object is found again by its ID after each message.
    dynamic_array<ParticleCollisionEvent> events(kMemTempAlloc);
    events.assign(m_Particles->collisionEvents);
    const int32_t own = GetGameObject().GetInstanceID();
    int32_t last = 0;
    for (const ParticleCollisionEvent& event : events)
    {
        // Each collider's events lie together: one message pair for each.
        if (event.colliderInstanceID == last)
            continue;
        GameObject* other = GameObjectOf(event.colliderInstanceID);
        GameObject* self = GameObjectOf(own);
        if (other == nullptr || self == nullptr)
            continue;
        last = event.colliderInstanceID;
        const int32_t otherID = other->GetInstanceID();
        const MessageIdentifier& message = EngineMessages::kOnParticleCollisionMessage;
        MessageData data;
        data.type = message.parameterType;
        data.objectValue = other;
        self->SendMessageAny(message, &data);
        other = GameObjectOf(otherID);
        self = GameObjectOf(own);
        if (other == nullptr || self == nullptr)
            continue;
        data.objectValue = self;
        other->SendMessageAny(message, &data);
    }
}
