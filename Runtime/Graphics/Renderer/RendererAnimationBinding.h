#pragma once
// The renderer family's animation bindings: a renderer's material slots ("m_Materials.Array.data["
// n "]", object-reference curves, custom type 21), its material property values ("material."
// name, or name "." one of r g b a x y z w; custom type 22), its "m_ReceiveShadows" and
// "m_SortingOrder" (an integer curve; type 26), a sprite renderer's "m_Sprite" (type 23) and the
// line and trail renderers' "m_Parameters.widthMultiplier" (types 29 and 30). They register with
// the animation module when it is present: at the renderer classes' initialisation, or as the
// module loads when it comes later; the clean-ups free them. Main thread.

#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include <cstdint>

// The shader property "_EmissionColor", made by a static initialiser.
extern FastPropertyName kEmissionColorPropertyID;

// Material-property attribute word: bits 0-27 the property (the name's 28-bit hash after
// GenerateBinding, its property ID once bound), 28-29 the component, 30-31 the kind.
namespace RendererMaterialAttribute
{
    enum Kind : uint32_t
    {
        kVector = 0,
        kColor = 1,
        kFloat = 2
    };
    constexpr uint32_t kPropertyMask = 0x0FFFFFFFu;
    inline uint32_t Make(uint32_t property, uint32_t component, uint32_t kind) { return (property & kPropertyMask) | (component << 28) | (kind << 30); }
    inline uint32_t PropertyOfWord(uint32_t word) { return word & kPropertyMask; }
    inline uint32_t ComponentOfWord(uint32_t word) { return (word >> 28) & 3u; }
    inline uint32_t KindOf(uint32_t word) { return word >> 30; }
}

void RegisterRendererAnimationBindings();
void UnregisterRendererAnimationBindings();
void RegisterSpriteRendererAnimationBinding();
void UnregisterSpriteRendererAnimationBinding();
void RegisterLineParametersBinding();
void UnregisterLineParametersBinding();
void RegisterTrailRendererParametersBinding();
void UnregisterTrailRendererParametersBinding();
