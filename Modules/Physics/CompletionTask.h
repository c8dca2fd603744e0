#pragma once
// The kit task that ends a simulation step: the main thread waits on it, running ready jobs
// meanwhile, so a step completes even when no worker is free. One serves every step of every
// scene; steps never overlap.
#include "Platform/PhysicsKit/PhysicsKit.h"

#include <atomic>

class CompletionTask : public PhysicsKit::LightCpuTask
{
public:
    void Run() override {}
    // Sets done (release ordering), on whichever thread runs the step's last task. Done is set
    // here, after Run, because the waiter may end this object the moment it is set.
    void Release() override;
    const char* GetName() const override { return "Completion Task"; }

    // Before the step: the scene's task manager, one reference (the caller's), no continuation.
    void Prepare(PhysicsKit::Scene& scene);
    // Main thread: returns once Run has run.
    void Wait();
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    PhysicsKit::Scene* GetScene() const { return m_Scene; }

private:
    std::atomic<bool> m_Done{false};
    PhysicsKit::Scene* m_Scene = nullptr;
};
