// Behaviours with "OnRenderImage" as image filters of the camera on their game object: the
// filter's kind and flags come from the method's attributes, its callback calls the method with
// the script wrappers of the two render textures.
#include "Runtime/Rendering/Cameras/ImageEffectBehaviours.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/ImageFilters.h"
#include "Runtime/GameCode/ImageEffectHooks.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

namespace ImageEffectBehavioursDetail
{
    // Returns the first camera in component order, or null when the behaviour has no game object
    // or no camera sits beside it. Empty component slots are skipped.
    Camera* CameraOf(MonoBehaviour& behaviour)
    {
        GameObject* gameObject = behaviour.GetGameObjectPtr();
        if (gameObject == nullptr)
            return nullptr;
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Component* component = gameObject->GetComponentPtrAtIndex(i);
            if (component != nullptr && component->IsDerivedFrom(Camera::GetTypeStatic()))
                return static_cast<Camera*>(component);
        }
        return nullptr;
    }

    bool HasAttribute(ScriptingMethodPtr method, size_t slot)
    {
        ScriptingClassPtr attribute = GetCoreScriptingClasses().GetClass(slot);
        // An attribute class that was not found counts as an absent attribute, so the filter falls
        // back to its default kind and flags.
        return attribute != nullptr && Scripting::MethodHasAttribute(method, attribute);
    }

    // The filter callback. The downcast holds because Register stores this callback only together
    // with a MonoBehaviour.
    void RenderImage(Object* component, RenderTexture* source, RenderTexture* destination)
    {
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*component);
        if (behaviour.IsStateMachineBehaviour() || behaviour.GetLiveInstance() == nullptr)
            return;
        // Taken before any script runs: after "Start" the behaviour may be gone, and then only the
        // ID and the bare address can be used to ask whether it is still registered.
        const int32_t id = behaviour.GetInstanceID();
        behaviour.StartIfNeeded();
        // "Start" may have destroyed the behaviour or removed its method.
        if (!Object::IsRegistered(id, &behaviour) || behaviour.GetLiveInstance() == nullptr)
            return;
        // Looked up on each call and not kept from registration, since the method may have gone in
        // the meantime.
        ScriptingMethodPtr method = behaviour.GetMethod(kOnRenderImage);
        if (method == nullptr)
            return;
        ScriptingInvocation invocation(behaviour.GetLiveInstance(), method);
        invocation.contextInstanceID = id;
        invocation.AddObject(Scripting::ScriptingWrapperFor(source));
        invocation.AddObject(Scripting::ScriptingWrapperFor(destination));
        invocation.Invoke();
    }

    // A behaviour without a camera or without the method is passed over silently. Registering the
    // same one twice leaves one filter, because adding first removes the entry with the same
    // component and callback.
    void Register(MonoBehaviour& behaviour)
    {
        Camera* camera = CameraOf(behaviour);
        ScriptingMethodPtr method = behaviour.GetMethod(kOnRenderImage);
        if (camera == nullptr || method == nullptr)
            return;
        ImageFilter filter;
        filter.component = &behaviour;
        filter.callback = &RenderImage;
        filter.transformsToLDR = HasAttribute(method, CoreScriptingClassSlot::kImageEffectTransformsToLDR);
        filter.usesCommandBuffer = HasAttribute(method, CoreScriptingClassSlot::kImageEffectUsesCommandBuffer);
        // The opaque attribute wins if a method carries both; a method with neither runs in the
        // final chain.
        filter.kind = HasAttribute(method, CoreScriptingClassSlot::kImageEffectOpaque)        ? kImageFilterOpaque
                      : HasAttribute(method, CoreScriptingClassSlot::kImageEffectAfterScale) ? kImageFilterAfterScale
                                                                                              : kImageFilterFinal;
        camera->AddImageFilter(filter);
    }

    void Unregister(MonoBehaviour& behaviour)
    {
        // The component and callback must be the pair Register stored, as that pair is the
        // filter's only key. If the camera is already gone there is no list left to clean here.
        if (Camera* camera = CameraOf(behaviour))
            camera->RemoveImageFilter(&behaviour, &RenderImage);
    }
}

void InstallImageEffectBehaviourHooks()
{
    // Until these hooks are set, enabling a behaviour does not reach Register.
    ImageEffectHooks hooks;
    hooks.registerImageEffect = &ImageEffectBehavioursDetail::Register;
    hooks.unregisterImageEffect = &ImageEffectBehavioursDetail::Unregister;
    SetImageEffectHooks(hooks);
}

// Behaviours enabled before the camera existed found no camera in Register and were dropped, so
// they are registered again here. Any that are already listed are replaced, not doubled.
void RegisterImageEffectsOfGameObject(Camera& camera)
{
    GameObject* gameObject = camera.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component* component = gameObject->GetComponentPtrAtIndex(i);
        if (component == nullptr || !component->IsDerivedFrom(MonoBehaviour::GetTypeStatic()))
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*component);
        // A disabled behaviour, or one without a live script instance, is left out; it would have
        // no object to call the method on.
        if (behaviour.GetEnabled() && behaviour.IsAddedToManager() && behaviour.GetLiveInstance() != nullptr)
            ImageEffectBehavioursDetail::Register(behaviour);
    }
}
