#include "Runtime/Graphics/Renderer/RendererAnimationBinding.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/GenericPropertyBinding.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Graphics/Renderer/LineRenderer.h"
#include "Runtime/Graphics/Renderer/TrailRenderer.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace
{
    // The line and the trail renderer each bind their settings record's width multiplier.
    template<class RendererClass, int32_t kCustomType>
    struct WidthBinding
    {
        static float Get(Object& target) { return static_cast<RendererClass&>(target).GetParameters().widthMultiplier; }
        // Into the renderer's own record: one shared with a job or another renderer is copied first.
        static void Set(Object& target, float value) { static_cast<RendererClass&>(target).GetWritableParameters().widthMultiplier = value; }

        static inline GenericPropertyBindingT<16>* s_Binding = nullptr;
        static inline bool s_Waiting = false;

        static void RegisterWithModule()
        {
            IAnimation* animation = GetIAnimation();
            if (animation == nullptr)
                return;
            if (s_Binding == nullptr)
            {
                s_Binding = TRELM_NEW(GenericPropertyBindingT<16>, kMemAnimation)();
                s_Binding->AddProperty("m_Parameters.widthMultiplier", &NonObjectTypes::Float, &Get, &Set, false);
            }
            animation->RegisterAnimationBinding(RendererClass::GetTypeStatic(), kCustomType, s_Binding);
        }

        static void Register()
        {
            RegisterWithModule();
            if (!s_Waiting)
                GlobalCallbacks::Get().AnimationModuleLoaded().Register(&RegisterWithModule);
            s_Waiting = true;
        }

        static void Unregister()
        {
            if (s_Waiting)
                GlobalCallbacks::Get().AnimationModuleLoaded().Unregister(&RegisterWithModule);
            s_Waiting = false;
            if (s_Binding != nullptr)
                TRELM_DELETE(s_Binding, kMemAnimation);
            s_Binding = nullptr;
        }
    };

    using LineWidthBinding = WidthBinding<LineRenderer, 29>;
    using TrailWidthBinding = WidthBinding<TrailRenderer, 30>;
}

void RegisterLineParametersBinding() { LineWidthBinding::Register(); }
void UnregisterLineParametersBinding() { LineWidthBinding::Unregister(); }
void RegisterTrailRendererParametersBinding() { TrailWidthBinding::Register(); }
void UnregisterTrailRendererParametersBinding() { TrailWidthBinding::Unregister(); }
