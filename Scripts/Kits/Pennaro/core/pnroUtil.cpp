/*
 * Implements the kit's small engine-object helpers as static methods and registers them as a
 * script class. The helpers that need an object go through one shared null check before they touch
 * it, while destruction tests for liveness and lets dead objects pass. The step label and its flag
 * are shared static state: the type initializer gives their starting values, BeginStep sets both,
 * and EndStep resets the label alone.
 */
#include "Scripts/Kits/Pennaro/core/pnroUtil.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"

namespace Pennaro
{
using Tarnix::Collector;

void pnroUtil::Cctor()
{
    Collector::StoreReference(&stepLabel, Tarnix::String::Empty());
    stepActive = false;
}

void pnroUtil::CheckObject(Tarnix::Object* object)
{
    if (object == nullptr)
        RaiseNullReference();
}

TE::GameObject* pnroUtil::CreateGameObject(Tarnix::String* name)
{
    return TE::GameObject::New(name);
}

TE::Mesh* pnroUtil::CreateMesh()
{
    TE::Mesh* mesh = TE::Mesh::New();
    mesh->MarkDynamic();
    return mesh;
}

void pnroUtil::SetActive(TE::GameObject* gameObject, bool active)
{
    CheckObject(gameObject);
    if (gameObject->GetActiveSelf() != active)
        gameObject->SetActive(active);
}

void pnroUtil::SetTransformParent(TE::Transform* transform, TE::Transform* parent)
{
    // Only the child is checked; a null parent is handed on to the engine.
    CheckObject(transform);
    transform->SetParentProperty(parent);
}

void pnroUtil::DestroyImmediate(TE::Object* object)
{
    if (IsLive(object))
        TE::Object::DestroyImmediate(object, false);
}

void pnroUtil::BeginStep(Tarnix::String* label)
{
    // The type initializer has to run before the stores. If it ran after them, it would overwrite
    // the new label and set the flag back to false.
    StaticClass()->EnsureInitialized();
    Collector::StoreReference(&stepLabel, label);
    stepActive = true;
}

// The flag stays as BeginStep left it; set_stepActive is what clears it.
void pnroUtil::EndStep()
{
    StaticClass()->EnsureInitialized();
    Collector::StoreReference(&stepLabel, Tarnix::String::Empty());
}

void RegisterUtil(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // Both fields are registered as private although they are public in C++. The AddComponent
    // template is called from C++ only and has no entry here.
    ClassBuilder<pnroUtil>(game, "", "pnroUtil", RH::kStaticClass)
        .StaticField("stepLabel", &pnroUtil::stepLabel, RH::kPrivateStatic)
        .StaticField("stepActive", &pnroUtil::stepActive, RH::kPrivateStatic)
        .TypeInitializer<&pnroUtil::Cctor>()
        .Method("CreateGameObject", &pnroUtil::CreateGameObject)
        .Method("CreateMesh", &pnroUtil::CreateMesh)
        .Method("SetActive", &pnroUtil::SetActive)
        .Method("SetTransformParent", &pnroUtil::SetTransformParent)
        .Method("DestroyImmediate", &pnroUtil::DestroyImmediate)
        .Method("BeginStep", &pnroUtil::BeginStep)
        .Method("EndStep", &pnroUtil::EndStep)
        .Method("get_stepActive", &pnroUtil::get_stepActive, RH::kAccessor)
        .Method("set_stepActive", &pnroUtil::set_stepActive, RH::kAccessor);
}
} // namespace Pennaro
