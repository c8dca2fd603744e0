#pragma once
// pnroUICamera: marks the engine camera on its object as one through which the UI manager finds
// UI items; registered with the manager exactly while enabled. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Camera;
}

namespace Pennaro
{
namespace TE = TrelmEngine;

enum class pnroRayCastKind : int32_t
{
    PhysicsRay3D = 0,
    PhysicsPoint2D = 1,
};
TARNIX_ENUM(pnroRayCastKind)

class pnroUICamera : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroUICamera, TE::MonoBehaviour)
public:
    void Ctor();

    pnroRayCastKind RayCastKind() { return rayCastKind; }
    void SetRayCastLayers(int32_t mask) { rayCastLayers = mask; }
    // rayCastLayers AND the host camera's culling mask; 0 without a host camera.
    int32_t FilteredLayers();
    // The engine camera of this object, looked up on every call.
    TE::Camera* HostCamera();

    void OnEnable();
    void OnDisable();

    int32_t rayCastLayers;
    pnroRayCastKind rayCastKind;
};

void RegisterUICamera(Tarnix::Image* game);
} // namespace Pennaro
