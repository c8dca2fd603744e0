#pragma once
// IPhysics2D: what the engine asks of the 2-D physics module through its interface slot
// (GetIPhysics2D; null when the module is left out). Main thread.

#include <cstdint>

class IPhysics2D
{
public:
    virtual ~IPhysics2D() {}
    // A new 2-D physics scene's handle.
    virtual int32_t CreatePhysicsScene() = 0;
    virtual void DestroyPhysicsScene(int32_t handle) = 0;
    virtual int32_t GetDefaultPhysicsScene() const = 0;
};
