/*
 * Makes and destroys pooled instances through a game's static callbacks, or through the engine
 * when none is set. CreateInstance and DisposeInstance test their static field on entry and pass
 * the typed arguments to Call, which packs them for the delegate's Invoke. Registration exposes
 * both fields to scripts under their script names.
 */
#include "Scripts/Kits/Pooling/PoolInstanceHooks.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace Pooling
{
namespace TE = TrelmEngine;

TE::GameObject* InstantiateCallback::Call(TE::GameObject* prefab, TE::Vector3 position, TE::Quaternion rotation)
{
    // Invoke takes untyped slots: the object reference goes in as the pointer itself, the two
    // structs as addresses of the by-value parameters, which outlive the call.
    void* arguments[] = {prefab, &position, &rotation};
    return static_cast<TE::GameObject*>(Invoke(arguments, nullptr));
}

void DestroyCallback::Call(TE::GameObject* instance)
{
    void* arguments[] = {instance};
    Invoke(arguments, nullptr);
}

TE::GameObject* PoolInstanceHooks::CreateInstance(TE::GameObject* prefab, TE::Vector3 position, TE::Quaternion rotation)
{
    if (s_InstantiateHook != nullptr)
        return s_InstantiateHook->Call(prefab, position, rotation);
    return TE::Object::Instantiate(prefab, position, rotation);
}

void PoolInstanceHooks::DisposeInstance(TE::GameObject* instance)
{
    // A hook replaces the engine's destroy entirely: an instance that the callback does not
    // destroy stays alive.
    if (s_DestroyHook != nullptr)
        s_DestroyHook->Call(instance);
    else
        TE::Object::Destroy(instance);
}

void RegisterPoolInstanceHooks(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    constexpr uint32_t kDelegate = TypeAttributes::Public | TypeAttributes::Sealed;
    ClassBuilder<InstantiateCallback>(game, "", "InstantiateCallback", kDelegate);
    ClassBuilder<DestroyCallback>(game, "", "DestroyCallback", kDelegate);
    ClassBuilder<PoolInstanceHooks>(game, "", "PoolInstanceHooks", RH::kStaticClass)
        .StaticField("instantiateHook", &PoolInstanceHooks::s_InstantiateHook)
        .StaticField("destroyHook", &PoolInstanceHooks::s_DestroyHook)
        .Method("CreateInstance", &PoolInstanceHooks::CreateInstance)
        .Method("DisposeInstance", &PoolInstanceHooks::DisposeInstance);
}
} // namespace Pooling
