/*
 * Resolves curve identities (path, type, attribute) to objects below a root transform and writes
 * float values through the result. BindCurves fills one BoundCurve for each lookup entry, at the
 * same index, and gathers the topmost transforms whose local channels are animated; SetFloatValue
 * later writes through such an entry. The meaning of targetPtr depends on the bind kind: a field's
 * address, the target object itself, a material slot number or a colour channel number, so the
 * kind has to be tested before the pointer is used. Entries hold raw pointers and are usable only
 * while their targets live.
 */
#include "Modules/Animation/AnimationBinder.h"

#include "Modules/Animation/CurveID.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Set in a type tree offset when the field lies in the script's live instance instead of the
// native object; the remaining 31 bits are the offset there.
constexpr uint32_t kScriptOffsetBit = 0x80000000u;
constexpr uint32_t kBoolByteMeta = 0x100u;
constexpr uint32_t kNotAnimatableMeta = 0x800000u;
constexpr int32_t kMaxPropertyID = 0xffffff;

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Matches by prefix, so "m_LocalPosition.x" counts as well as the whole vector, whereas BindCurve
// compares full names. A transform reached by either form has to be marked.
bool IsTransformChannel(const char* attribute)
{
    return StartsWith(attribute, "m_LocalRotation") || StartsWith(attribute, "m_LocalEuler") || StartsWith(attribute, "m_LocalPosition") ||
        StartsWith(attribute, "m_LocalScale");
}

// Marks outlive the BindCurves call that set them, so the whole hierarchy is cleared before the
// next binding; a leftover mark would report a transform that no curve moves any more.
void ClearMarks(Transform& transform)
{
    transform.SetAnimationMark(false);
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        ClearMarks(transform.GetChild(i));
}

void CollectAffectedRoots(Transform& transform, dynamic_array<Transform*>& roots)
{
    if (transform.HasAnimationMark())
    {
        // Stops at the first marked transform on each branch, because its entry stands for
        // everything below it. With a marked hip and a marked spine under it, only the hip is
        // listed.
        roots.push_back(&transform);
        return;
    }
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectAffectedRoots(transform.GetChild(i), roots);
}

// Returns -1 for a name whose index can't be packed into a material bind kind; the callers then
// leave the curve unbound.
int32_t PropertyID(const std::string& name)
{
    FastPropertyName property;
    property.Init(name.c_str());
    // The kind word holds 24 bits of it; the device's built-in names do not fit.
    return property.index >= 0 && property.index <= kMaxPropertyID ? property.index : -1;
}

// A material property: "[i]." names material i, then "name" (a float), "name.r" .. "name.w"
// (one component of a colour or vector) or "name.scale.x" .. "name.offset.y" (a texture's).
AnimationBinder::BindResult BindMaterialProperty(const char* attribute)
{
    AnimationBinder::BindResult result;
    intptr_t materialIndex = 0;
    const char* rest = attribute;
    if (attribute[0] == '[')
    {
        // For "[2]._Color.g" strtol stops at the bracket and gives slot 2, and rest becomes
        // "_Color.g". Without a bracket the slot stays 0. The slot is not compared with the
        // renderer's material count here; SetFloatValue does that at each write.
        const char* dot = std::strchr(attribute, '.');
        if (dot == nullptr)
            return result;
        materialIndex = std::strtol(attribute + 1, nullptr, 10);
        if (materialIndex < 0)
            return result;
        rest = dot + 1;
    }
    const char* dot = std::strchr(rest, '.');
    if (dot == nullptr)
    {
        const int32_t id = PropertyID(rest);
        if (id < 0)
            return result;
        // targetPtr carries the slot number, not an address, and must never be dereferenced for
        // material kinds.
        result = {true, reinterpret_cast<void*>(materialIndex), AnimationBinder::PackMaterialKind(kBindMaterialFloat, id, 0)};
        return result;
    }
    const int32_t id = PropertyID(std::string(rest, dot));
    if (id < 0)
        return result;
    // The first letter after the dot picks the component, and for textures the attribute's last
    // letter picks the axis. "_MainTex.offset.y" has selector 'o' and last letter 'y', giving
    // component 3. Scale takes components 0 and 1 and offset 2 and 3, the x, y, z, w order
    // SetFloatValue relies on.
    const char selector = dot[1];
    const char last = attribute[std::strlen(attribute) - 1];
    int32_t kind = kBindMaterialColor;
    int32_t component = -1;
    if ((selector == 'r' && dot[2] == '\0') || selector == 'x')
        component = 0;
    else if (selector == 'g' || selector == 'y')
        component = 1;
    else if (selector == 'b' || selector == 'z')
        component = 2;
    else if (selector == 'a' || selector == 'w')
        component = 3;
    else if (selector == 's')
        kind = kBindMaterialScaleAndOffset, component = last == 'x' ? 0 : 1;
    else if (selector == 'o')
        kind = kBindMaterialScaleAndOffset, component = last == 'x' ? 2 : 3;
    // Still -1 when no selector matched, so an unknown suffix leaves the curve unbound.
    if (component < 0)
        return result;
    result = {true, reinterpret_cast<void*>(materialIndex), AnimationBinder::PackMaterialKind(kind, id, component)};
    return result;
}

// The node at a dotted path below the root of tree, or -1.
int FindNodeByPath(const TypeTreeShareableData& data, const char* path)
{
    // Nodes lie in depth-first order with their level, so a parent's subtree is the run of
    // following nodes at childLevel or deeper. For "a.b" the first pass finds a at one level below
    // the root, and the second searches for b only within the run after a. Node 0 must exist,
    // which the caller checks.
    size_t parent = 0;
    const char* segment = path;
    for (;;)
    {
        const char* dot = std::strchr(segment, '.');
        const size_t length = dot != nullptr ? size_t(dot - segment) : std::strlen(segment);
        const uint8_t childLevel = uint8_t(data.m_Nodes[parent].m_Level + 1);
        int found = -1;
        for (size_t i = parent + 1; i < data.m_Nodes.size() && data.m_Nodes[i].m_Level >= childLevel; ++i)
        {
            // Deeper nodes belong to a sibling's subtree; they are passed over so that a nested
            // field of the same name can't match.
            if (data.m_Nodes[i].m_Level != childLevel)
                continue;
            const char* name = GetTypeTreeString(data, data.m_Nodes[i].m_NameStrOffset);
            if (name != nullptr && std::strlen(name) == length && std::strncmp(name, segment, length) == 0)
            {
                found = int(i);
                break;
            }
        }
        if (found < 0 || dot == nullptr)
            return found;
        parent = size_t(found);
        segment = dot + 1;
    }
}

// Gives the write kind for a field by its exact type name. A UInt8 counts as a bool only with its
// meta flag; types not listed here, and nodes flagged as not animatable, stay unbound.
int32_t KindOfNode(const TypeTreeNode& node, const char* type)
{
    if ((node.m_MetaFlag & kNotAnimatableMeta) != 0 || type == nullptr)
        return kUnbound;
    if (std::strcmp(type, "float") == 0)
        return kBindFloat;
    if (std::strcmp(type, "bool") == 0 || (std::strcmp(type, "UInt8") == 0 && (node.m_MetaFlag & kBoolByteMeta) != 0))
        return kBindBool;
    if (std::strcmp(type, "int") == 0)
        return kBindInt;
    if (std::strcmp(type, "PPtr<Material>") == 0)
        return kBindMaterialPPtr;
    if (std::strcmp(type, "PPtr<Sprite>") == 0)
        return kBindSpritePPtr;
    return kUnbound;
}

// Binds a serialized field by looking its path up in a type tree generated from the target, then
// turning the node's byte offset into a memory address. The tree is built anew for each call, so
// this is work for binding time and not for each frame.
AnimationBinder::BindResult BindStoredField(Object& target, const char* attribute)
{
    AnimationBinder::BindResult result;
    TypeTree tree;
    GenerateTypeTree(&target, 0, tree);
    const TypeTreeShareableData& data = *tree.GetData();
    if (data.m_Nodes.empty())
        return result;
    const int node = FindNodeByPath(data, attribute);
    if (node < 0)
        return result;
    const int32_t offset = TypeTreeIterator(&data, size_t(node)).ByteOffset();
    const int32_t kind = KindOfNode(data.m_Nodes[node], GetTypeTreeString(data, data.m_Nodes[node].m_TypeStrOffset));
    // -1 has all bits set, the script bit included, so it has to be rejected before that bit is
    // tested.
    if (offset == -1 || kind == kUnbound)
        return result;
    char* base = reinterpret_cast<char*>(&target);
    if ((uint32_t(offset) & kScriptOffsetBit) != 0)
    {
        // The cast below is valid only for a MonoBehaviour. An offset of 0x80000018 then means
        // 0x18 bytes into its live instance; without an instance there is no address to bind.
        if (!target.GetType()->IsDerivedFrom(MonoBehaviour::GetTypeStatic()))
            return result;
        base = reinterpret_cast<char*>(static_cast<MonoBehaviour&>(target).GetLiveInstance());
        if (base == nullptr)
            return result;
    }
    result = {true, base + (uint32_t(offset) & ~kScriptOffsetBit), kind};
    return result;
}

// "m_Color.r" .. "m_Color.a": the channel index, else -1.
int32_t ColorChannel(const char* attribute)
{
    // The order matters: the position becomes the index SetFloatValue uses into the colour's
    // floats.
    static const char* const kChannels[] = {"m_Color.r", "m_Color.g", "m_Color.b", "m_Color.a"};
    for (int32_t channel = 0; channel < 4; ++channel)
        if (std::strcmp(attribute, kChannels[channel]) == 0)
            return channel;
    return -1;
}

// A sprite renderer's colour is written through its setter: the field binding would wake the
// whole renderer up after every frame's write (its sprite and material looked up again, its
// properties and render data rebuilt), none of which a colour change needs. The component is the
// one the binding cache would find for the curve's type.
bool BindSpriteRendererColor(const CurveID& id, Transform& transform, BoundCurve& bound)
{
    const int32_t channel = ColorChannel(id.attribute.c_str());
    if (channel < 0 || !id.type->IsNumbered())
        return false;
    Trelm::Component* target = transform.GetGameObject().FindComponentByTypeIndex(id.type);
    if (target == nullptr || !target->GetType()->IsDerivedFrom(SpriteRenderer::GetTypeStatic()))
        return false;
    // Nothing is written to bound until all checks have passed, so after a false return
    // BindCustomCurve starts from an untouched entry.
    bound.targetPtr = reinterpret_cast<void*>(intptr_t(channel));
    bound.bindType = kBindSpriteRendererColor;
    bound.targetObject = target;
    return true;
}

// The renderer's own copy of material slot index, made (and put into the slot) while the
// renderer still shares the material; null for an empty slot.
Material* GetMaterialInstance(Renderer& renderer, int32_t index)
{
    Material* material = renderer.GetMaterial(index);
    if (material == nullptr)
        return nullptr;
    Material* instance = Material::GetInstantiatedMaterial(*material, renderer.GetInstanceID());
    // Once the slot holds the renderer's own copy, both pointers are equal and the slot is left
    // alone, so repeated writes don't set it again.
    if (instance != material)
        renderer.SetMaterial(instance, index);
    return instance;
}
} // namespace

int AnimationBinder::InsertCurveID(CurveIDLookup& lookup, const CurveID& id)
{
    return lookup.Insert(id);
}

// Rebuilds both output arrays. A curve that can't be resolved keeps its place in bound, so indices
// continue to match the lookup's.
void AnimationBinder::BindCurves(const CurveIDLookup& lookup, Transform& root, dynamic_array<BoundCurve>& bound, dynamic_array<Transform*>& affectedRoots)
{
    bound.resize_initialized(size_t(lookup.GetEntryCount()), BoundCurve());
    affectedRoots.clear();
    ClearMarks(root);
    for (int i = 0; i < lookup.GetEntryCount(); ++i)
    {
        const CurveID& id = lookup.GetEntry(i);
        BoundCurve& entry = bound[i];
        // Reset before any early continue, so a skipped curve holds a default entry and not the
        // target of an earlier binding.
        entry = BoundCurve();
        Transform* transform = id.path.empty() ? &root : root.FindByRelativePath(id.path.c_str(), false);
        if (transform == nullptr || id.type == nullptr || id.type->classID == GenericAnimationBindingCache::kAnimatorClassID)
            continue;
        if (id.type == GameObject::GetTypeStatic() || id.type == Transform::GetTypeStatic() || id.type->classID == Material::kClassID)
        {
            // A material is no component, so its curves target the Renderer on the game object at
            // the path; the material itself is looked up by slot when a value is written.
            Object* target = transform;
            if (id.type == GameObject::GetTypeStatic())
                target = &transform->GetGameObject();
            else if (id.type->classID == Material::kClassID)
                target = transform->GetGameObject().FindComponentByTypeIndex(Renderer::GetTypeStatic());
            const BindResult result = target != nullptr ? BindCurve(id.type, *target, id.attribute.c_str()) : BindResult();
            if (!result.bound)
                continue;
            entry.targetPtr = result.targetPtr;
            entry.bindType = result.bindType;
            entry.targetObject = target;
        }
        else if (!BindSpriteRendererColor(id, *transform, entry) && !BindCustomCurve(id, *transform, entry))
        {
            // BindCustomCurve also fails when the cache returned a binding without a target
            // object, so the kind is set explicitly whatever the entry holds by then.
            entry.bindType = kUnbound;
            continue;
        }
        // Only the four local channels of a transform mark it (nothing carries over to later curves).
        if (id.type->IsDerivedFrom(Transform::GetTypeStatic()) && IsTransformChannel(id.attribute.c_str()))
            entry.targetObject->SetAnimationMark(true);
        // Each path that gets here has a non-null targetObject.
        entry.targetInstanceID = entry.targetObject->GetInstanceID();
    }
    CollectAffectedRoots(root, affectedRoots);
}

// Handles the kinds with dedicated writers first; other transform and game object attributes fall
// through to the stored field lookup. Material attributes never do, and target is not used for
// them: the caller records the renderer.
AnimationBinder::BindResult AnimationBinder::BindCurve(const TypeRecord* type, Object& target, const char* attribute)
{
    if (type == Transform::GetTypeStatic())
    {
        struct Channel
        {
            const char* name;
            int32_t kind;
        };
        static const Channel kChannels[] = {
            {"m_LocalPosition", kBindTransformPosition}, {"m_LocalScale", kBindTransformScale},
            {"m_LocalRotation", kBindTransformRotation}, {"m_LocalEuler", kBindTransformEuler}};
        for (const Channel& channel : kChannels)
            if (std::strcmp(attribute, channel.name) == 0)
                return BindResult{true, &target, channel.kind};
    }
    else if (type->classID == Material::kClassID)
    {
        return BindMaterialProperty(attribute);
    }
    else if (type == GameObject::GetTypeStatic() && std::strcmp(attribute, "m_IsActive") == 0)
    {
        return BindResult{true, &target, kBindGameObjectActive};
    }
    return BindStoredField(target, attribute);
}

bool AnimationBinder::BindCustomCurve(const CurveID& id, Transform& transform, BoundCurve& bound)
{
    GenericAnimationBindingCache& cache = GenericAnimationBindingCache::Get();
    GenericBinding binding;
    cache.CreateGenericBinding(id.path.c_str(), id.type, id.script, id.attribute.c_str(), false, binding);
    return cache.BindGeneric(binding, transform, bound) != nullptr && bound.targetObject != nullptr;
}

// Writes one value and returns false when a material slot is out of range or empty. Kinds other
// than sprite colours and material properties, and entries with a custom binding, go to
// SetBoundCurveFloatValue.
bool AnimationBinder::SetFloatValue(const BoundCurve& bound, float value)
{
    if (bound.bindType == kBindSpriteRendererColor)
    {
        SpriteRenderer& renderer = *static_cast<SpriteRenderer*>(bound.targetObject);
        // A curve drives a single channel while the setter takes a whole colour, so the current
        // colour is read first to keep the other three.
        ColorRGBAf color = renderer.GetColor();
        color.GetPtr()[reinterpret_cast<intptr_t>(bound.targetPtr)] = value;
        renderer.SetColor(color);
        return true;
    }
    const int32_t kind = MaterialKindOf(bound.bindType);
    if (bound.customBinding != nullptr || bound.bindType < kBindMaterialFloat || kind < kBindMaterialFloat || kind > kBindMaterialScaleAndOffset)
        return SetBoundCurveFloatValue(bound, value);
    Renderer& renderer = *static_cast<Renderer*>(bound.targetObject);
    const intptr_t index = reinterpret_cast<intptr_t>(bound.targetPtr);
    // Tested at each write because the renderer may have fewer slots now than when the curve was
    // bound. Negative slots were already refused by BindMaterialProperty.
    if (index >= renderer.GetMaterialCount())
        return false;
    Material* material = GetMaterialInstance(renderer, int32_t(index));
    if (material == nullptr)
        return false;
    const int32_t id = MaterialPropertyOf(bound.bindType);
    const int32_t component = MaterialComponentOf(bound.bindType);
    if (kind == kBindMaterialFloat)
    {
        material->SetFloat(id, value);
    }
    else if (kind == kBindMaterialColor)
    {
        material->SetColorComponent(id, component, value);
    }
    else
    {
        // Scale and offset are set together, so both are read and one component is replaced.
        // Component 3, from "offset.y", lands in w and goes back as the offset's second value.
        Vector4f scaleAndOffset = material->GetTextureScaleAndOffset(id);
        scaleAndOffset.GetPtr()[component] = value;
        material->SetTextureScaleAndOffset(id, Vector2f(scaleAndOffset.x, scaleAndOffset.y), Vector2f(scaleAndOffset.z, scaleAndOffset.w));
    }
    return true;
}
