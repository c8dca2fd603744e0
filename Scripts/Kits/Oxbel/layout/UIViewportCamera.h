#pragma once
// UIViewportCamera ("Oxbel/UI/Viewport Camera"): the camera on its object draws only into the
// screen rectangle two markers span as another camera sees them (whatever their order), its
// orthographic size scaled with the rectangle's height; off while the top-left marker is
// inactive. Late in the frame, after the markers moved. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Camera;
}

namespace Oxbel
{
namespace TE = TrelmEngine;

class UIViewportCamera : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIViewportCamera, TE::MonoBehaviour)
public:
    void Ctor() { fullSize = 1.0f; }

    void Start();
    void LateUpdate();

    TE::Camera* sourceCamera;
    TE::Transform* topLeft;
    TE::Transform* bottomRight;
    float fullSize;
    TE::Camera* cachedCamera;
};

void RegisterUIViewportCamera(Tarnix::Image* game);
} // namespace Oxbel
