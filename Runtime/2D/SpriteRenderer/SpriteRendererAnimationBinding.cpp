/*
 * Lets object-reference animation curves drive a sprite renderer's "m_Sprite". The binding holds
 * no state: GenerateBinding accepts the attribute, BindValue stores the renderer in the bound
 * curve, and the accessors reach it from there. Registration is tried at once and again when the
 * animation module reports loading, so either start order works.
 */
#include "Runtime/Graphics/Renderer/RendererAnimationBinding.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include <cstring>

namespace
{
    constexpr int32_t kSpriteType = 23;

    // "m_Sprite": the sprite renderer's sprite (object-reference curves).
    class SpriteRendererAnimationBinding final : public IAnimationBinding
    {
    public:
        // The float pair is inert, since GenerateBinding turns down float curves.
        float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
        void SetFloatValue(const BoundCurve&, float) const override {}
        void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const override { RendererOf(bound).SetSprite(PPtr<Sprite>(instanceID)); }
        int32_t GetPPtrValue(const BoundCurve& bound) const override { return RendererOf(bound).GetSpritePPtr().GetInstanceID(); }
        bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const override
        {
            if (!isPPtrCurve || std::strcmp(attribute, "m_Sprite") != 0)
                return false;
            // Only one attribute is served, so 0 suffices and no method here reads it back.
            binding.attribute = 0;
            return true;
        }
        const TypeRecord* BindValue(Object& target, const GenericBinding&, BoundCurve& bound) const override
        {
            bound.targetPtr = nullptr;
            // Access goes through the object, not a raw address, so that a write runs SetSprite
            // and its refreshes.
            bound.targetObject = &target;
            return Sprite::GetTypeStatic();
        }

    private:
        // Unchecked cast: it relies on the binding being registered for SpriteRenderer's type.
        static SpriteRenderer& RendererOf(const BoundCurve& bound) { return *static_cast<SpriteRenderer*>(bound.targetObject); }
    };

    SpriteRendererAnimationBinding* s_SpriteBinding = nullptr;
    // True while the callback is registered, even after the module has loaded; it stops a repeated
    // call from adding it twice.
    bool s_SpriteBindingWaiting = false;

    void RegisterSpriteBindingWithModule()
    {
        IAnimation* animation = GetIAnimation();
        if (animation == nullptr)
            return;
        // Later calls hand over the same object again.
        if (s_SpriteBinding == nullptr)
            s_SpriteBinding = TRELM_NEW(SpriteRendererAnimationBinding, kMemAnimation)();
        animation->RegisterAnimationBinding(SpriteRenderer::GetTypeStatic(), kSpriteType, s_SpriteBinding);
    }
}

void RegisterSpriteRendererAnimationBinding()
{
    RegisterSpriteBindingWithModule();
    if (!s_SpriteBindingWaiting)
        GlobalCallbacks::Get().AnimationModuleLoaded().Register(&RegisterSpriteBindingWithModule);
    s_SpriteBindingWaiting = true;
}

void UnregisterSpriteRendererAnimationBinding()
{
    // The callback goes first, so a later module load can't recreate the binding.
    if (s_SpriteBindingWaiting)
        GlobalCallbacks::Get().AnimationModuleLoaded().Unregister(&RegisterSpriteBindingWithModule);
    s_SpriteBindingWaiting = false;
    if (s_SpriteBinding != nullptr)
        TRELM_DELETE(s_SpriteBinding, kMemAnimation);
    s_SpriteBinding = nullptr;
}
