#pragma once
// Runs the physics kit's tasks as engine jobs. Any thread.
#include "Platform/PhysicsKit/PhysicsKit.h"

class PhysxJobDispatcher final : public PhysicsKit::CpuDispatcher
{
public:
    // One job that runs the task, then releases it (which lets its continuation go on). Without
    // a job queue (before the job system starts or after it is gone) the task runs at once here.
    void SubmitTask(PhysicsKit::LightCpuTask& task) override;
    // The queue's workers and the main thread, which runs kit tasks while it waits for a step.
    uint32_t GetWorkerCount() const override;
};
