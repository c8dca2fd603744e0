/*
 * Exposes the width multiplier of line and trail renderers as a float property that animation can
 * read and write. One template supplies the getter, setter, kind number and property name for both
 * renderer classes. Writes go through the writable record, so a settings block held elsewhere
 * keeps its old value. The line and trail bindings register and unregister separately.
 */
#include "Runtime/Graphics/Renderer/RendererAnimationBinding.h"

#include "Runtime/Animation/GenericBindingRegistration.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Graphics/Renderer/LineRenderer.h"
#include "Runtime/Graphics/Renderer/TrailRenderer.h"

namespace
{
    // The line and the trail renderer each bind their settings record's width multiplier.
    template<class RendererClass, int32_t kCustomType>
    struct WidthBinding
    {
        static float Get(Object& target) { return static_cast<RendererClass&>(target).GetParameters().widthMultiplier; }
        // Into the renderer's own record: one shared with a job or another renderer is copied first.
        static void Set(Object& target, float value) { static_cast<RendererClass&>(target).GetWritableParameters().widthMultiplier = value; }

        static constexpr int32_t kKind = kCustomType;
        static const TypeRecord* Type() { return RendererClass::GetTypeStatic(); }
        static void Build(GenericPropertyBindingT<16>& binding)
        {
            binding.AddProperty("m_Parameters.widthMultiplier", &NonObjectTypes::Float, &Get, &Set, false);
        }
    };

    using LineWidthBinding = GenericBindingRegistration<WidthBinding<LineRenderer, 29>>;
    using TrailWidthBinding = GenericBindingRegistration<WidthBinding<TrailRenderer, 30>>;
}

// Run by LineRenderer's class registration as its init callback, with the unregister below as the
// cleanup callback, so the binding exists just as long as the class.
void RegisterLineParametersBinding() { LineWidthBinding::Register(); }
void UnregisterLineParametersBinding() { LineWidthBinding::Unregister(); }
void RegisterTrailRendererParametersBinding() { TrailWidthBinding::Register(); }
void UnregisterTrailRendererParametersBinding() { TrailWidthBinding::Unregister(); }
