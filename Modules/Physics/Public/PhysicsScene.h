#pragma once
// PhysicsScene: one kit scene with the engine's bookkeeping around it, kept by the physics manager
// under its handle. Created from the manager's settings (the defaults without a manager), torn
// down only between steps. Main thread.
//
// Not here yet: the body buckets and the interpolation list (they hold rigid bodies), the event
// receiver with its reports, and the controller manager.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

namespace PhysicsKit
{
class Material;
class Scene;
}

class PhysicsScene
{
public:
    PhysicsScene();

    // Empties every field and takes the handle.
    void Construct(int32_t handle);
    // The kit scene and its companions from the manager's settings; false (nothing made) when the
    // kit is not running or refuses the scene.
    bool CreateScene();
    // Releases the kit scene and everything made with it; the handle stays.
    void Teardown();
    // No static and no dynamic actor in the kit scene (true without one).
    bool IsEmpty() const;

    int32_t GetHandle() const { return m_Handle; }
    PhysicsKit::Scene* GetKitScene() const { return m_KitScene; }
    PhysicsKit::Material* GetSceneMaterial() const { return m_SceneMaterial; }
    const dynamic_array<uint32_t>& GetBroadPhaseRegions() const { return m_BroadPhaseRegions; }

    // True from the start of a step until its events are delivered.
    bool IsSimulating() const { return m_Simulating; }
    void SetSimulating(bool value) { m_Simulating = value; }
    // The time manager's fixed time when the last step began (seconds), and that step's length.
    double GetLastStepTime() const { return m_LastStepTime; }
    float GetLastStepLength() const { return m_LastStepLength; }
    void SetLastStep(double time, float length)
    {
        m_LastStepTime = time;
        m_LastStepLength = length;
    }

private:
    int32_t m_Handle;
    PhysicsKit::Scene* m_KitScene;
    PhysicsKit::Material* m_SceneMaterial;
    dynamic_array<uint32_t> m_BroadPhaseRegions;
    double m_LastStepTime;
    float m_LastStepLength;
    bool m_Simulating;
};
