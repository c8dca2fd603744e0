#pragma once
// One class's generic property binding, built on first use by Traits::Build and registered with
// the animation module now and whenever the module loads (Traits::Type(), Traits::kKind);
// Unregister stops waiting for the module and frees the binding.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/GenericPropertyBinding.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

template<class Traits>
struct GenericBindingRegistration
{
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
            Traits::Build(*s_Binding);
        }
        animation->RegisterAnimationBinding(Traits::Type(), Traits::kKind, s_Binding);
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
