#pragma once
// A component the particle system tests attach to run code inside a game object's adds and its
// systems' stop messages.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/GameCode/TimeSource.h"

#include <functional>
#include <vector>

class GameObject;
class ParticleSystem;
class Transform;

// Runs s_OnDidAdd with each component its game object adds, and the message hooks.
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
    // "OnParticleCollision" with the other game object.
    static void OnParticleCollision(Object* receiver, int messageID, void* data);
    static std::function<void(ParticleAddListener&, GameObject& other)> s_OnCollision;
    // "OnParticleTrigger".
    static void OnParticleTrigger(Object* receiver, int messageID, void* data);
    static std::function<void(ParticleAddListener&)> s_OnTrigger;
};

void RegisterParticleSystemTestTypes();

// Game objects with a particle system (and a listener), destroyed when the test ends.
struct ParticleTestScene
{
    ParticleTestScene() = default;
    ParticleTestScene(const ParticleTestScene&) = delete;
    ParticleTestScene& operator=(const ParticleTestScene&) = delete;
    ~ParticleTestScene();
    ParticleSystem& Add(Transform* parent = nullptr);

    std::vector<int32_t> objects;
};

// A clock the test sets: the current time and the frame's delta, fixed steps of 0.02 s.
class ParticleTestClock : public TimeSource
{
public:
    ParticleTestClock() { SetTimeSource(this); }
    ~ParticleTestClock() { SetTimeSource(nullptr); }
    double now = 0.0;
    float delta = 0.0f;
    double GetFixedTime() const override { return now; }
    double GetFrameTime() const override { return now; }
    double GetCurTime() const override { return now; }
    int32_t GetFrameCount() const override { return 0; }
    float GetInvDeltaTime() const override { return InverseTimeStep(delta); }
    float GetDeltaTime() const override { return delta; }
    float GetUnscaledDeltaTime() const override { return delta; }
    float GetFixedDeltaTime() const override { return 0.02f; }
    float GetRealDeltaTime() const override { return delta; }
    bool IsInFixedStep() const override { return false; }
};
