#pragma once
// A component the particle system tests attach to run code inside a game object's adds and its
// systems' stop messages.

#include "Runtime/BaseClasses/Component.h"

#include <functional>

// Runs s_OnDidAdd with each component its game object adds.
class ParticleAddListener : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(ParticleAddListener, Component)
public:
    explicit ParticleAddListener(MemLabelId label) : Component(label) {}

    static void OnDidAddComponent(Object* receiver, int messageID, void* data);
    // Cleared by the tests that set it.
    static std::function<void(ParticleAddListener&, Component&)> s_OnDidAdd;
    static void OnParticleSystemStopped(Object* receiver, int messageID, void* data);
    static std::function<void(ParticleAddListener&)> s_OnStopped;
};

void RegisterParticleSystemTestTypes();
