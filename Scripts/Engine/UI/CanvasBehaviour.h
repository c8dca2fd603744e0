#pragma once
// CanvasBehaviour: the base of every canvas UI component. The engine's behaviour messages are
// overridable operations that do nothing here; IsActive answers the active-and-enabled state and
// IsDestroyed whether the native object is gone. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class RectTransform;
}

namespace CanvasUI
{
class CanvasBehaviour : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(CanvasBehaviour, TrelmEngine::MonoBehaviour)
public:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual bool IsActive() { return GetIsActiveAndEnabled(); }
    virtual void OnRectTransformDimensionsChange() {}
    virtual void OnBeforeTransformParentChanged() {}
    virtual void OnTransformParentChanged() {}
    virtual void OnDidApplyAnimationProperties() {}
    virtual void OnCanvasGroupChanged() {}
    virtual void OnCanvasHierarchyChanged() {}
    bool IsDestroyed() { return !TrelmEngine::Object::op_Implicit(this); }
};

// True when the engine object is alive (engine-object inequality with null).
inline bool IsAlive(TrelmEngine::Object* object)
{
    return TrelmEngine::Object::op_Implicit(object);
}

// The transform as a live rect transform, else null.
TrelmEngine::RectTransform* AsRectTransform(TrelmEngine::Transform* transform);

// The object's component of type T when present and alive, else a new one.
template<class T>
T* FindOrAddComponent(TrelmEngine::GameObject* object)
{
    T* found = object->GetComponent<T>();
    return IsAlive(found) ? found : object->AddComponent<T>();
}

void RegisterCanvasBehaviour(Tarnix::Image* image);
} // namespace CanvasUI
