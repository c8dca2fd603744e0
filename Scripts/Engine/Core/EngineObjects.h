#pragma once
// The core module's classes of engine objects that the engine registers natively and wraps for
// scripts: each wrapper's first field is the native object's address (m_CachedPtr), which the
// bridge reads and writes. Members come with the script API of each class.
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Object.h"

namespace TrelmEngine
{
class Object : public Tarnix::Object
{
    TARNIX_CLASS(Object, Tarnix::Object)
public:
    void* m_CachedPtr;
};

class Component : public Object
{
    TARNIX_CLASS(Component, Object)
};
class Behaviour : public Component
{
    TARNIX_CLASS(Behaviour, Component)
};
class MonoBehaviour : public Behaviour
{
    TARNIX_CLASS(MonoBehaviour, Behaviour)
};
class Renderer : public Component
{
    TARNIX_CLASS(Renderer, Component)
};
class Transform : public Component
{
    TARNIX_CLASS(Transform, Component)
};
class RectTransform : public Transform
{
    TARNIX_CLASS(RectTransform, Transform)
};
class GameObject : public Object
{
    TARNIX_CLASS(GameObject, Object)
};
class ScriptableObject : public Object
{
    TARNIX_CLASS(ScriptableObject, Object)
};
class PreloadData : public Object
{
    TARNIX_CLASS(PreloadData, Object)
};

// The exception the engine raises for its own failures.
class TrelmException : public Tarnix::Exception
{
    TARNIX_CLASS(TrelmException, Tarnix::Exception)
};

// Registers the classes above into the core module, parents first.
void RegisterEngineObjects(Tarnix::Image* coreModule);
} // namespace TrelmEngine
