#pragma once
// pnroUtil: the kit's small engine-object operations: making, activating, parenting and
// destroying objects, adding components with a null check, and a step label pair nothing reads.
// Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
class Mesh;
} // namespace TrelmEngine

namespace Pennaro
{
namespace TE = TrelmEngine;

class pnroUtil : public Tarnix::Object
{
    TARNIX_CLASS(pnroUtil, Tarnix::Object)
public:
    static void Cctor();

    static TE::GameObject* CreateGameObject(Tarnix::String* name);
    // Marked dynamic: the kit rewrites its meshes often.
    static TE::Mesh* CreateMesh();
    // Asks the engine only when the object's own flag differs; null raises NullReferenceException.
    static void SetActive(TE::GameObject* gameObject, bool active);
    // As the parent property: the world position stays. Null raises NullReferenceException.
    static void SetTransformParent(TE::Transform* transform, TE::Transform* parent);
    // At once, assets refused; null or destroyed: nothing.
    static void DestroyImmediate(TE::Object* object);
    // Null raises NullReferenceException; else the engine's AddComponent.
    template<class T>
    static T* AddComponent(TE::GameObject* gameObject)
    {
        CheckObject(gameObject);
        return gameObject->AddComponent<T>();
    }

    static void BeginStep(Tarnix::String* label);
    static void EndStep();
    static bool get_stepActive() { return stepActive; }
    static void set_stepActive(bool value) { stepActive = value; }

    static inline Tarnix::String* stepLabel = nullptr;
    static inline bool stepActive = false;

private:
    static void CheckObject(Tarnix::Object* object);
};

void RegisterUtil(Tarnix::Image* game);
} // namespace Pennaro
