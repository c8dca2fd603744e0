#pragma once
// IPhysics: what the engine asks of the 3-D physics module through its interface slot
// (GetIPhysics; null when the module is left out). Main thread.

#include <cstdint>

namespace Tarnix
{
class Object;
}

class IPhysics
{
public:
    virtual ~IPhysics() {}
    // A new physics scene's handle.
    virtual int32_t CreatePhysicsScene() = 0;
    virtual void DestroyPhysicsScene(int32_t handle) = 0;
    virtual int32_t GetDefaultPhysicsScene() const = 0;
    // The script's Collision of a collision message, from the contact record the message carries
    // (its side flag set); null without the script classes.
    virtual Tarnix::Object* ConvertCollision(const void* record) = 0;
};
