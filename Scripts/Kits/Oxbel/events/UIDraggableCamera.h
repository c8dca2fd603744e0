#pragma once
// UIDraggableCamera: on a camera, moves the camera against the pointer's drag, keeps momentum
// after release, turns the wheel into momentum and keeps its view over the widgets under
// boundsRoot, springing back in world space (strength 13, on the unscaled clock) or clamping at
// once ("Draggable Camera"). UIDragCamera on a widget forwards its press, drag and wheel to the
// draggable camera in its parents ("Drag Camera"). Main thread.
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"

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
class UIRoot;

class UIDraggableCamera : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIDraggableCamera, TE::MonoBehaviour)
public:
    void Ctor();

    TE::Vector2 GetCurrentMomentum() { return momentum; }
    void SetCurrentMomentum(TE::Vector2 value) { momentum = value; }
    void Awake();
    TE::Vector3 CalculateConstrainOffset();
    // True when the view was outside and was moved (or sprung) back.
    bool ConstrainToBounds(bool immediate);
    void Press(bool pressed);
    void Drag(TE::Vector2 delta);
    void Scroll(float delta);
    void Update();

    TE::Transform* boundsRoot;
    TE::Vector2 dragScale;
    float scrollFactor;
    int32_t dragEffect;
    bool ignoreFirstDrag;
    float momentumStrength;
    TE::Camera* cameraComponent;
    TE::Transform* cachedTransform;
    bool isPressed;
    TE::Vector2 momentum;
    TE::Bounds bounds;
    float scrollAmount;
    UIRoot* uiRoot;
    bool dragStarted;

private:
    void StopSpring();
};

class UIDragCamera : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIDragCamera, TE::MonoBehaviour)
public:
    void Awake();
    void OnPress(bool pressed);
    void OnDrag(TE::Vector2 delta);
    void OnScroll(float delta);

    UIDraggableCamera* draggableCamera;

private:
    bool Forwards();
};

void RegisterUIDraggableCamera(Tarnix::Image* game);
} // namespace Oxbel
