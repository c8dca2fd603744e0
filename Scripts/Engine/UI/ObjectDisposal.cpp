/*
 * Both functions drop null or dead objects, then choose between immediate and deferred
 * destruction: the first by whether the application is playing, the second by whether it is an
 * editor.
 */
#include "Scripts/Engine/UI/ObjectDisposal.h"

#include "Platform/Tarnix/Class.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasBehaviour.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;

namespace ObjectDisposal
{
void DestroyObject(TE::Object* object)
{
    if (!IsAlive(object))
        return;
    if (!TE::Application::GetIsPlaying())
    {
        TE::Object::DestroyImmediate(object);
        return;
    }
    // Detaching has to come before Destroy, which leaves the object among its parent's children
    // until it takes effect. Objects that are not game objects skip this step.
    if (object->GetClass()->HasParent(TE::GameObject::StaticClass()))
        static_cast<TE::GameObject*>(object)->GetTransform()->SetParent(nullptr);
    TE::Object::Destroy(object);
}

void DestroyObjectNow(TE::Object* object)
{
    if (!IsAlive(object))
        return;
    if (TE::Application::GetIsEditor())
        TE::Object::DestroyImmediate(object);
    else
        TE::Object::Destroy(object);
}
} // namespace ObjectDisposal
} // namespace CanvasUI
