/*
 * Lets animation drive a trail's width multiplier through one property binding. Registration is
 * tried at once and again when the animation module reports that it has loaded, so either may come
 * first. The binding is made on the first successful try, reused by later ones and deleted on
 * unregistration.
 */
#include "Runtime/Graphics/Renderer/RendererAnimationBinding.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/GenericPropertyBinding.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Graphics/Renderer/TrailRenderer.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace
{
    constexpr int32_t kTrailParametersType = 30;

    float GetWidthMultiplier(Object& target) { return static_cast<TrailRenderer&>(target).GetParameters().widthMultiplier; }
    // Into the trail's own record: one shared with other renderers is copied first.
    void SetWidthMultiplier(Object& target, float value) { static_cast<TrailRenderer&>(target).GetWritableParameters().widthMultiplier = value; }

    GenericPropertyBindingT<16>* s_TrailBinding = nullptr;
    bool s_TrailBindingWaiting = false;

    void RegisterTrailBindingWithModule()
    {
        // Without the module nothing is allocated; the loaded callback runs this function again.
        IAnimation* animation = GetIAnimation();
        if (animation == nullptr)
            return;
        if (s_TrailBinding == nullptr)
        {
            s_TrailBinding = TRELM_NEW(GenericPropertyBindingT<16>, kMemAnimation)();
            s_TrailBinding->AddProperty("m_Parameters.widthMultiplier", &NonObjectTypes::Float, &GetWidthMultiplier, &SetWidthMultiplier, false);
        }
        animation->RegisterAnimationBinding(TrailRenderer::GetTypeStatic(), kTrailParametersType, s_TrailBinding);
    }
}

void RegisterTrailRendererParametersBinding()
{
    RegisterTrailBindingWithModule();
    // The flag keeps repeated calls from adding the callback twice.
    if (!s_TrailBindingWaiting)
        GlobalCallbacks::Get().AnimationModuleLoaded().Register(&RegisterTrailBindingWithModule);
    s_TrailBindingWaiting = true;
}

// The callback goes first, so a later module load can't make the binding anew. With the pointer
// and flag cleared, registering again starts from scratch.
void UnregisterTrailRendererParametersBinding()
{
    if (s_TrailBindingWaiting)
        GlobalCallbacks::Get().AnimationModuleLoaded().Unregister(&RegisterTrailBindingWithModule);
    s_TrailBindingWaiting = false;
    if (s_TrailBinding != nullptr)
        TRELM_DELETE(s_TrailBinding, kMemAnimation);
    s_TrailBinding = nullptr;
}
