#include "Modules/ParticleSystem/System/ParticleSystemTestTypes.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "TestSupport/Core/TestClassIDs.h"

TRELM_IMPLEMENT_OBJECT_CLASS(ParticleAddListener)

std::function<void(ParticleAddListener&, Component&)> ParticleAddListener::s_OnDidAdd;
std::function<void(ParticleAddListener&)> ParticleAddListener::s_OnStopped;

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
    listener.initCallback = [] {
        GetMessageHandler().RegisterMessageCallback(ParticleAddListener::GetTypeStatic(), EngineMessages::kOnDidAddComponentMessage,
                                                    &ParticleAddListener::OnDidAddComponent, Component::GetTypeStatic());
        GetMessageHandler().RegisterMessageCallback(ParticleAddListener::GetTypeStatic(), EngineMessages::kOnParticleSystemStoppedMessage,
                                                    &ParticleAddListener::OnParticleSystemStopped, nullptr);
    };
    GetTypeManager().RegisterType(listener);
}
