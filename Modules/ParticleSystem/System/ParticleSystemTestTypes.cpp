/*
 * Gives particle system tests a component that passes engine messages on to hooks the test sets,
 * and a scene that creates particle objects and destroys them at its end. Registration ties four
 * messages to static callbacks, and each callback forwards to a static std::function if one is
 * set. The hooks are shared by all listeners, so a hook that captures a test's locals has to be
 * reset before those locals go out of scope.
 */
#include "Modules/ParticleSystem/System/ParticleSystemTestTypes.h"

#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestClassIDs.h"

TRELM_IMPLEMENT_OBJECT_CLASS(ParticleAddListener)

std::function<void(ParticleAddListener&, Component&)> ParticleAddListener::s_OnDidAdd;
std::function<void(ParticleAddListener&)> ParticleAddListener::s_OnStopped;
std::function<void(ParticleAddListener&, GameObject&)> ParticleAddListener::s_OnCollision;
std::function<void(ParticleAddListener&)> ParticleAddListener::s_OnTrigger;

void ParticleAddListener::OnParticleTrigger(Object* receiver, int, void*)
{
    if (s_OnTrigger)
        s_OnTrigger(*static_cast<ParticleAddListener*>(receiver));
}

void ParticleAddListener::OnParticleCollision(Object* receiver, int, void* data)
{
    // Here data points to a MessageData that carries the other game object; a message without an
    // object is dropped even when a hook is set.
    const MessageData& message = *static_cast<const MessageData*>(data);
    if (s_OnCollision && message.objectValue != nullptr)
        s_OnCollision(*static_cast<ParticleAddListener*>(receiver), *static_cast<GameObject*>(message.objectValue));
}

void ParticleAddListener::OnParticleSystemStopped(Object* receiver, int, void*)
{
    if (s_OnStopped)
        s_OnStopped(*static_cast<ParticleAddListener*>(receiver));
}

void ParticleAddListener::OnDidAddComponent(Object* receiver, int, void* data)
{
    if (s_OnDidAdd)
        s_OnDidAdd(*static_cast<ParticleAddListener*>(receiver), *static_cast<Component*>(data));
}

void RegisterParticleSystemTestTypes()
{
    TypeRegistration listener = MakeObjectTypeRegistration<ParticleAddListener>("ParticleAddListener", "", "Tests", TestClassIDs::kParticleSystem + 1);
    // The callbacks are attached in the type's init callback, not at this point. Only the did-add
    // message names a data type, and its callback casts data straight to Component.
    listener.initCallback = [] {
        GetMessageHandler().RegisterMessageCallback(ParticleAddListener::GetTypeStatic(), EngineMessages::kOnDidAddComponentMessage,
                                                    &ParticleAddListener::OnDidAddComponent, Component::GetTypeStatic());
        GetMessageHandler().RegisterMessageCallback(ParticleAddListener::GetTypeStatic(), EngineMessages::kOnParticleSystemStoppedMessage,
                                                    &ParticleAddListener::OnParticleSystemStopped, nullptr);
        GetMessageHandler().RegisterMessageCallback(ParticleAddListener::GetTypeStatic(), EngineMessages::kOnParticleCollisionMessage,
                                                    &ParticleAddListener::OnParticleCollision, nullptr);
        GetMessageHandler().RegisterMessageCallback(ParticleAddListener::GetTypeStatic(), EngineMessages::kOnParticleTriggerMessage,
                                                    &ParticleAddListener::OnParticleTrigger, nullptr);
    };
    GetTypeManager().RegisterType(listener);
}

ParticleTestScene::~ParticleTestScene()
{
    // Goes from the newest object to the oldest, so with A then B added, B is destroyed first. A
    // test may have destroyed an object already; its ID then resolves to null and is skipped.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (Object* object = Object::IDToPointer(*it))
            GameObjectUtility::DestroyObjectFully(object);
}

ParticleSystem& ParticleTestScene::Add(Transform* parent)
{
    GameObject& gameObject = GameObjectUtility::CreateGameObject("Particles", true, "Transform", "ParticleAddListener", "ParticleSystem", nullptr);
    // Keeps the ID, not the pointer, so the list stays usable after the object is gone.
    objects.push_back(gameObject.GetInstanceID());
    if (parent != nullptr)
        gameObject.GetTransformPtr()->SetParent(parent);
    // The reference is valid only while the game object lives, at most until the scene's
    // destructor.
    return *static_cast<ParticleSystem*>(gameObject.FindComponentByTypeIndex(ParticleSystem::GetTypeStatic()));
}
