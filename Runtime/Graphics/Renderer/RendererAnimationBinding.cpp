/*
 * Lets animation curves read and write a renderer's material slots, shader property values, shadow
 * receiving and sorting order. A curve is bound in two steps: GenerateBinding turns its text path
 * into a 32-bit attribute word, and BindValue stores a word and the target in a BoundCurve. The
 * get and set calls decode that word on each sample and keep no state of their own. The binding
 * objects are file-wide singletons, made once an animation module is present, handed to it by raw
 * pointer and freed by the unregister function.
 */
#include "Runtime/Graphics/Renderer/RendererAnimationBinding.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/GenericPropertyBinding.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Defined ahead of the initialiser object below, since statics within one file are constructed in
// order of definition. Static initialisers in other files must not read its index: the order
// between files is unspecified.
FastPropertyName kEmissionColorPropertyID;

namespace
{
    struct EmissionColorName
    {
        EmissionColorName() { kEmissionColorPropertyID.Init("_EmissionColor"); }
    } s_EmissionColorName;

    constexpr int32_t kMaterialSlotType = 21;
    constexpr int32_t kMaterialPropertyType = 22;
    constexpr int32_t kRendererPropertiesType = 26;
    // A lightmap index at or below this names a lightmap.
    constexpr uint16_t kLastLightmapIndex = 65533;

    // The word keeps two bits for the component, so 3 is the one value that falls through to w.
    float ComponentOf(const Vector4f& v, int component) { return component == 0 ? v.x : component == 1 ? v.y : component == 2 ? v.z : v.w; }
    // The cast is unchecked; it relies on the module binding these curves to Renderer targets
    // only, the type they are registered for.
    Renderer& RendererOf(const BoundCurve& bound) { return *static_cast<Renderer*>(bound.targetObject); }
    // The pointer field carries a number, not an address: BindValue widens the word through
    // uintptr_t and this narrows it back. It must not be dereferenced.
    uint32_t AttributeOf(const BoundCurve& bound) { return uint32_t(reinterpret_cast<uintptr_t>(bound.targetPtr)); }

    // "m_Materials.Array.data[" n "]": the slot's material.
    class RendererAnimationBinding final : public IAnimationBinding
    {
    public:
        // A slot holds an object reference, so the float half of the interface reads 0 and drops
        // writes.
        float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
        void SetFloatValue(const BoundCurve&, float) const override {}
        void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const override
        {
            Renderer& renderer = RendererOf(bound);
            const int32_t slot = int32_t(AttributeOf(bound));
            // Tested on each write and not at bind time, since the slot count can change while the
            // curve stays bound. With 2 slots a curve on slot 3 does nothing; it takes effect once
            // the count reaches 4.
            if (slot < renderer.GetMaterialCount())
                renderer.SetMaterial(PPtr<Material>(instanceID), slot);
        }
        int32_t GetPPtrValue(const BoundCurve& bound) const override
        {
            const Renderer& renderer = RendererOf(bound);
            const int32_t slot = int32_t(AttributeOf(bound));
            // GetMaterialID indexes the array unchecked, so the test has to come first. A slot
            // that does not exist reads as ID 0.
            return slot < renderer.GetMaterialCount() ? renderer.GetMaterialID(slot) : 0;
        }
        bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const override
        {
            static const char kPrefix[] = "m_Materials.Array.data[";
            const char* open = std::strchr(attribute, '[');
            // The prefix ends in its only bracket, so once the prefix test passes, open is the
            // prefix's last character and the number starts at open + 1.
            if (open == nullptr || std::strchr(open, ']') == nullptr || std::strncmp(attribute, kPrefix, sizeof(kPrefix) - 1) != 0)
                return false;
            // Digits up to the first other character; none reads as slot 0.
            const long slot = std::strtol(open + 1, nullptr, 10);
            // The upper limit keeps the slot within int32_t, the type the get and set calls
            // convert it back to.
            if (slot < 0 || slot > INT32_MAX || !isPPtrCurve)
                return false;
            binding.attribute = uint32_t(slot);
            return true;
        }
        const TypeRecord* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override
        {
            // A slot past the renderer's end binds too; the limit is applied when the value is
            // read or written.
            bound.targetPtr = reinterpret_cast<void*>(uintptr_t(binding.attribute));
            bound.targetObject = &target;
            return Material::GetTypeStatic();
        }
    };

    // "material." name ["." component]: a float, or a component of a vector or colour, of the
    // renderer's property block over its materials.
    class RendererMaterialAnimationBinding final : public IAnimationBinding
    {
    public:
        float GetFloatValue(const BoundCurve& bound) const override
        {
            using namespace RendererMaterialAttribute;
            const Renderer& renderer = RendererOf(bound);
            const uint32_t word = AttributeOf(bound);
            const int32_t id = int32_t(PropertyOfWord(word));
            const bool isFloat = KindOf(word) == kFloat;
            const int component = int(ComponentOfWord(word));
            if (const ShaderPropertySheet* block = renderer.GetCustomProperties())
            {
                // Colours are looked up as vectors: they are vector entries that carry a colour
                // flag. An entry here hides the materials' values, even when it is 0.
                const int32_t entry = block->FindEntry(id, isFloat ? kShaderPropFloat : kShaderPropVector);
                if (entry >= 0)
                    return isFloat ? block->GetFloat(entry) : ComponentOf(block->GetVector(entry), component);
            }
            // The first material that has the property answers, whatever its value; a different
            // value in a later slot is not seen.
            for (int32_t slot = 0; slot < renderer.GetMaterialCount(); ++slot)
            {
                Material* material = renderer.GetMaterial(slot);
                if (material == nullptr || !material->HasProperty(id))
                    continue;
                return isFloat ? material->GetFloat(id) : ComponentOf(material->GetVectorProperty(id), component);
            }
            return 0.0f;
        }
        void SetFloatValue(const BoundCurve& bound, float value) const override
        {
            using namespace RendererMaterialAttribute;
            Renderer& renderer = RendererOf(bound);
            const uint32_t word = AttributeOf(bound);
            const int32_t id = int32_t(PropertyOfWord(word));
            const int component = int(ComponentOfWord(word));
            // Writes go to the renderer's own block, made on the first write, and not to the
            // materials, which other renderers may share. GetFloatValue looks there first, so it
            // returns what was written.
            ShaderPropertySheet& block = renderer.GetOrCreateCustomProperties();
            switch (KindOf(word))
            {
            case kVector:
                block.SetVectorComponent(id, component, Vector4f(0, 0, 0, 0), 0, value);
                break;
            case kColor:
                block.SetVectorComponent(id, component, Vector4f(0, 0, 0, 0), kShaderPropFlagColor, value);
                break;
            default:
                block.SetFloat(id, 0, value);
                break;
            }
            // Has to follow the write, because the hash describes the block's contents.
            block.ComputeHash();
            // The blue component is the last one a colour curve set writes: the emission is
            // whole then.
            if (component != 2 || id != kEmissionColorPropertyID.index || renderer.GetLightmapIndex() > kLastLightmapIndex)
                return;
            if (IEnlighten* gi = GetIEnlighten())
            {
                // The colour is read back from the block because value is the blue component
                // alone. After r 0.25, g 0.5 and a 1, writing b 0.75 sends (0.25, 0.5, 0.75, 1) in
                // one call. An alpha written after the blue is sent with the next blue write.
                const int32_t entry = block.FindEntry(id, kShaderPropVector);
                const Vector4f emission = entry >= 0 ? block.GetVector(entry) : Vector4f(0, 0, 0, 0);
                gi->SetRendererEmissiveColor(renderer, ColorRGBAf(emission.x, emission.y, emission.z, emission.w));
            }
        }
        void SetPPtrValue(const BoundCurve&, int32_t) const override {}
        int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
        bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const override
        {
            using namespace RendererMaterialAttribute;
            static const char kPrefix[] = "material.";
            if (isPPtrCurve || std::strncmp(attribute, kPrefix, sizeof(kPrefix) - 1) != 0)
                return false;
            const char* rest = attribute + sizeof(kPrefix) - 1;
            const char* dot = std::strchr(rest, '.');
            // Without a dot the rest of the path is the name of a float: "material._Glossiness"
            // gives component 0 and kFloat.
            if (dot == nullptr)
            {
                binding.attribute = Make(InternName(rest, std::strlen(rest)), 0, kFloat);
                return true;
            }
            // Exactly one character may follow the first dot. Testing dot[1] first keeps dot[2]
            // inside the string, and it keeps the terminator away from the strchr calls below,
            // which would find it at the end of both letter sets.
            if (dot[1] == '\0' || dot[2] != '\0')
                return false;
            static const char kColors[] = "rgba", kVectors[] = "xyzw";
            const char* color = std::strchr(kColors, dot[1]);
            const char* vector = std::strchr(kVectors, dot[1]);
            if (color == nullptr && vector == nullptr)
                return false;
            // The two sets share no letter, so one pointer at most is set. "_Color.g" gives
            // component 1 and kColor, "_Offset.z" component 2 and kVector.
            const uint32_t component = uint32_t(color != nullptr ? color - kColors : vector - kVectors);
            binding.attribute = Make(InternName(rest, size_t(dot - rest)), component, color != nullptr ? kColor : kVector);
            return true;
        }
        const TypeRecord* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override
        {
            using namespace RendererMaterialAttribute;
            int32_t id = -1;
            FindPropertyIdByNameHash(PropertyOfWord(binding.attribute), id);
            // Still negative when no property name matches the hash; the null return refuses the
            // curve.
            if (id < 0)
                return nullptr;
            // Only the low 28 bits change, from name hash to property ID; component and kind carry
            // over. The binding keeps the hash, so it can be bound again to another target.
            bound.targetPtr = reinterpret_cast<void*>(uintptr_t(Make(uint32_t(id), ComponentOfWord(binding.attribute), KindOf(binding.attribute))));
            bound.targetObject = &target;
            return &NonObjectTypes::Float;
        }

    private:
        // Registers the name as a shader property name; its 28-bit hash.
        static uint32_t InternName(const char* name, size_t length)
        {
            char text[256];
            // The copy gives Init a terminated string, as the name may stop at a dot. A name over
            // 255 characters is cut, and the hash is taken of the cut text so that it matches the
            // name registered.
            const size_t kept = length < sizeof(text) - 1 ? length : sizeof(text) - 1;
            std::memcpy(text, name, kept);
            text[kept] = '\0';
            FastPropertyName property;
            property.Init(text);
            return ComputePropertyNameHash(text);
        }
    };

    float GetReceiveShadows(Object& target) { return static_cast<Renderer&>(target).GetReceiveShadows() ? 1.0f : 0.0f; }
    // Values within 0.001 of zero are false and others true, whatever their sign: 0.0005 turns
    // shadows off, -0.5 turns them on.
    void SetReceiveShadows(Object& target, float value) { static_cast<Renderer&>(target).SetReceiveShadows(value < -0.001f || value > 0.001f); }
    float GetSortingOrder(Object& target) { return float(static_cast<Renderer&>(target).GetSortingOrder()); }
    void SetSortingOrder(Object& target, float value)
    {
        // Rounds to the nearest integer with halves going up: 2.5 becomes 3, and -2.5 becomes
        // floor(-2.0) = -2.
        static_cast<Renderer&>(target).SetSortingOrder(int16_t(int32_t(std::floor(value + 0.5f))));
    }

    // The three objects are made and freed together, so s_Slots alone tells whether they exist.
    RendererAnimationBinding* s_Slots = nullptr;
    RendererMaterialAnimationBinding* s_MaterialProperties = nullptr;
    GenericPropertyBindingT<16>* s_Properties = nullptr;
    // True while the module-loaded callback is registered; it keeps a repeated registration from
    // adding the callback twice.
    bool s_RendererBindingsWaiting = false;

    void RegisterRendererBindingsWithModule()
    {
        IAnimation* animation = GetIAnimation();
        if (animation == nullptr)
            return;
        // Runs at class start-up and again when a module loads. A later run finds the objects made
        // and only registers them with the current module.
        if (s_Slots == nullptr)
        {
            s_Slots = TRELM_NEW(RendererAnimationBinding, kMemAnimation)();
            s_MaterialProperties = TRELM_NEW(RendererMaterialAnimationBinding, kMemAnimation)();
            s_Properties = TRELM_NEW(GenericPropertyBindingT<16>, kMemAnimation)();
            s_Properties->AddProperty("m_ReceiveShadows", &NonObjectTypes::Bool, &GetReceiveShadows, &SetReceiveShadows, false);
            // The last argument makes the sorting order a discrete, integer curve.
            s_Properties->AddProperty("m_SortingOrder", &NonObjectTypes::Int, &GetSortingOrder, &SetSortingOrder, true);
        }
        animation->RegisterAnimationBinding(Renderer::GetTypeStatic(), kMaterialSlotType, s_Slots);
        animation->RegisterAnimationBinding(Renderer::GetTypeStatic(), kMaterialPropertyType, s_MaterialProperties);
        animation->RegisterAnimationBinding(Renderer::GetTypeStatic(), kRendererPropertiesType, s_Properties);
    }
}

void RegisterRendererAnimationBindings()
{
    // Tried at once in case the module is already present. The callback is added either way, to
    // serve a module that loads later.
    RegisterRendererBindingsWithModule();
    if (!s_RendererBindingsWaiting)
        GlobalCallbacks::Get().AnimationModuleLoaded().Register(&RegisterRendererBindingsWithModule);
    s_RendererBindingsWaiting = true;
}

void UnregisterRendererAnimationBindings()
{
    if (s_RendererBindingsWaiting)
        GlobalCallbacks::Get().AnimationModuleLoaded().Unregister(&RegisterRendererBindingsWithModule);
    s_RendererBindingsWaiting = false;
    // Null when no module was ever present: nothing was made, so there is nothing to free.
    if (s_Slots == nullptr)
        return;
    TRELM_DELETE(s_Slots, kMemAnimation);
    TRELM_DELETE(s_MaterialProperties, kMemAnimation);
    TRELM_DELETE(s_Properties, kMemAnimation);
    // Cleared so that a second call frees nothing and a later registration makes new objects.
    s_Slots = nullptr;
    s_MaterialProperties = nullptr;
    s_Properties = nullptr;
}
