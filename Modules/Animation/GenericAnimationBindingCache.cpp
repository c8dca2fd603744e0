/*
 * Turns animation curve bindings, stored as hashes of a path and an attribute name, into typed
 * targets on live objects, then reads and writes values through them. CreateGenericBinding makes
 * the stored form; BindGeneric and BindPPtrCurve resolve it against one transform's game object
 * through a custom binding, the active flag or a sorted table of field offsets. The resulting
 * BoundCurve is what the free Set and Get functions switch on. Tables are built from type trees on
 * first use and kept in one global cache, which Create must set up before Get is called.
 */
#include "Modules/Animation/GenericAnimationBindingCache.h"

#include "Modules/Animation/orvane/HumanoidBindingNames.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Null outside the span from Create to Destroy. Get dereferences it unchecked, while the unload
// callback tests it first.
GenericAnimationBindingCache* s_BindingCache = nullptr;

constexpr uint32_t kNotAnimatableMeta = 0x800000u;
// A UInt8 node is taken as a bool only when it carries this flag; other UInt8 nodes stay unbound.
constexpr uint32_t kBoolByteMeta = 0x100u;
// Marks a type-tree offset as relative to the script instance rather than the engine object. For
// example 0x80000018 is script offset 0x18, or 24.
constexpr uint32_t kScriptOffsetBit = 0x80000000u;
constexpr float kBoolThreshold = 0.001f;

// Gives the same value that AddTypeTreeBindings reaches by feeding a path piece by piece, so an
// attribute such as "a.b" matches the field b inside a. The text must not be null.
uint32_t NameHash(const char* text)
{
    return CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), text, std::strlen(text)));
}

void ClearClassTablesCallback()
{
    if (s_BindingCache != nullptr)
        s_BindingCache->ClearClassTables();
}

// Marks a curve as bound to nothing. The failing paths of the Bind functions call it so that a
// pointer from an earlier bind is not written through later.
void ClearBound(BoundCurve& bound)
{
    bound.targetPtr = nullptr;
    bound.bindType = kUnbound;
    bound.targetObject = nullptr;
}

const TypeRecord* TypeOfBinding(const GenericBinding& binding)
{
    return GetTypeManager().FindTypeByClassID(binding.typeID);
}

bool IsClass(const GenericBinding& binding, const TypeRecord* type)
{
    return type != nullptr && binding.typeID == type->classID;
}

// The script class of the script asset with that instance ID; null when it is none or unloaded.
ScriptingClassPtr ScriptClassOf(int32_t scriptInstanceID)
{
    Object* object = Object::IDToPointer(scriptInstanceID);
    if (object == nullptr || !object->GetType()->IsDerivedFrom(MonoScript::GetTypeStatic()))
        return nullptr;
    return static_cast<MonoScript*>(object)->GetClass();
}

// The first behaviour of the game object whose script class is scriptClass or derives from it.
MonoBehaviour* FindScriptComponent(GameObject& gameObject, ScriptingClassPtr scriptClass)
{
    if (scriptClass == nullptr)
        return nullptr;
    const TypeRecord* behaviourType = MonoBehaviour::GetTypeStatic();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        // The type check must come before the cast below, as the component list holds other kinds
        // of component too.
        if (!IsTypeIndexDerivedFrom(uint32_t(gameObject.GetComponentTypeIndexAtIndex(i)), behaviourType))
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        ScriptingClassPtr klass = behaviour->GetManagedReference().GetClass();
        if (klass != nullptr && Scripting::HasParentClass(klass, scriptClass))
            return behaviour;
    }
    return nullptr;
}

bool IsEnumField(ScriptingFieldPtr field)
{
    if (field == nullptr)
        return false;
    ScriptingClassPtr klass = Scripting::GetTypeClassOrElementClass(Scripting::GetFieldType(field));
    return klass != nullptr && Scripting::IsValueType(klass) && Scripting::IsEnum(klass);
}

// The nearest engine class of a script class by name along its bases; the scriptable-object
// base counts as the behaviour class.
const TypeRecord* NearestEngineClass(ScriptingClassPtr klass)
{
    // Walks from the class itself towards its root, so the most derived name known to the engine
    // wins. A script class deriving from a built-in component gives that component's type.
    for (; klass != nullptr; klass = Scripting::GetParentClass(klass))
    {
        const char* name = Scripting::GetClassName(klass);
        if (std::strcmp(name, "ScriptableObject") == 0)
            return MonoBehaviour::GetTypeStatic();
        if (const TypeRecord* type = GetTypeManager().FindTypeByName(name))
            return type;
    }
    return nullptr;
}

// The script field a type-tree node stands for: the names from its top-level ancestor down,
// each resolved in the class of the field found before. Null when a step is not found.
ScriptingFieldPtr ResolveScriptField(const TypeTreeShareableData& data, size_t nodeIndex, ScriptingClassPtr scriptClass)
{
    // Node indices from the field up to its top-level ancestor, so they are consumed from the end.
    // The array bounds the walk at 64 levels.
    size_t chain[64];
    size_t depth = 0;
    for (size_t i = nodeIndex; depth < 64;)
    {
        chain[depth++] = i;
        const uint8_t level = data.m_Nodes[i].m_Level;
        if (level <= 1)
            break;
        // Nodes lie in depth-first order, so the nearest earlier node with a smaller level is the
        // parent. With levels 0, 1, 2, 2 the node at index 3 steps over index 2 and stops at index
        // 1.
        while (i > 0 && data.m_Nodes[i].m_Level >= level)
            --i;
    }
    ScriptingClassPtr klass = scriptClass;
    ScriptingFieldPtr field = nullptr;
    while (depth > 0)
    {
        if (klass == nullptr)
            return nullptr;
        const char* name = GetTypeTreeString(data, data.m_Nodes[chain[--depth]].m_NameStrOffset);
        field = name != nullptr ? Scripting::FindField(klass, name) : nullptr;
        if (field == nullptr)
            return nullptr;
        // The next name is looked up in this field's class, or in its element class, which lets
        // the path pass through nested types.
        klass = Scripting::GetTypeClassOrElementClass(Scripting::GetFieldType(field));
    }
    return field;
}

// Adds one entry for each bindable node, with the hash of its dotted path. A null scriptClass
// selects the engine fields of the object; otherwise only nodes belonging to the script are taken,
// and references to engine objects are added as well. The entries come out in tree order, not
// sorted.
void AddTypeTreeBindings(const TypeTree& tree, ScriptingClassPtr scriptClass, dynamic_array<ClassBindingEntry>& entries)
{
    const TypeTreeShareableData& data = *tree.GetData();
    // The running CRC state of each level's current field, for the dotted paths below it.
    uint32_t states[256];
    // Index 0 is the root, which stands for the object itself and is not part of any path.
    for (size_t i = 1; i < data.m_Nodes.size(); ++i)
    {
        const TypeTreeNode& node = data.m_Nodes[i];
        const char* name = GetTypeTreeString(data, node.m_NameStrOffset);
        if (name == nullptr || node.m_Level == 0)
            continue;
        uint32_t state = CRC32::Begin();
        // Extends the parent's unfinished CRC. For a top-level "a" with a child "b", states[1]
        // holds "a" and the child continues it with "." and "b", giving the hash of "a.b".
        if (node.m_Level > 1)
            state = CRC32::UpdateBytes(states[node.m_Level - 1], ".", 1);
        state = CRC32::UpdateBytes(state, name, std::strlen(name));
        // Stored before the filters below, because a node that gets no entry of its own can still
        // have children that need its path.
        states[node.m_Level] = state;

        // No offset (all ones) counts as a script node: a script's references have none.
        const int32_t offset = TypeTreeIterator(&data, i).ByteOffset();
        // Keeps only nodes on the requested side: the marker bit must be set for a script table
        // and clear for a component table. Mixing them would apply an offset to the wrong base
        // address.
        if (((uint32_t(offset) & kScriptOffsetBit) != 0) != (scriptClass != nullptr))
            continue;
        const uint32_t hash = CRC32::End(state);
        int32_t kind = ClassifyTypeTreeNode(TypeTreeIterator(&data, i));
        if (scriptClass == nullptr)
        {
            if (kind != kUnbound)
                entries.push_back(ClassBindingEntry{hash, offset, kind, nullptr});
            continue;
        }
        const int32_t scriptOffset = int32_t(uint32_t(offset) & ~kScriptOffsetBit);
        if (kind != kUnbound)
        {
            // A plain value without an offset cannot be addressed, so it gets no entry.
            if (offset == -1)
                continue;
            // The tree calls an enum "int" as well, so the script field itself decides. An int
            // whose field cannot be resolved is left out rather than bound as a plain int.
            if (kind == kBindInt)
            {
                ScriptingFieldPtr field = ResolveScriptField(data, i, scriptClass);
                if (field == nullptr)
                    continue;
                if (IsEnumField(field))
                    kind = kBindEnum;
            }
            entries.push_back(ClassBindingEntry{hash, scriptOffset, kind, nullptr});
            continue;
        }
        // Object references are bound only as top-level fields of the script, and not when flagged
        // as not animatable.
        if (node.m_Level != 1 || (node.m_MetaFlag & kNotAnimatableMeta) != 0)
            continue;
        ScriptingFieldPtr field = Scripting::FindField(scriptClass, name);
        if (field == nullptr)
            continue;
        ScriptingClassPtr fieldClass = Scripting::GetTypeClassOrElementClass(Scripting::GetFieldType(field));
        if (fieldClass == nullptr || Scripting::IsValueType(fieldClass))
            continue;
        const TypeRecord* engineClass = NearestEngineClass(fieldClass);
        // The field needs a definite engine class, which LookupBinding later returns as the
        // curve's value type. Fields that only resolve to the behaviour class or the root object
        // class are skipped.
        if (engineClass == nullptr || engineClass == MonoBehaviour::GetTypeStatic() || engineClass == Object::GetTypeStatic())
            continue;
        // The reference's offset comes from the scripting runtime, not from the tree. Zero or less
        // is not accepted as a field position.
        const int fieldOffset = Scripting::GetFieldOffset(field);
        if (fieldOffset <= 0)
            continue;
        entries.push_back(ClassBindingEntry{hash, fieldOffset, kBindScriptObjectReference, engineClass});
    }
}
} // namespace

// Decides from the exact type name and the meta flags whether a node holds a single animatable
// value. The not-animatable flag overrides the type, and a struct or any other type name gives
// kUnbound, though its children are still classified on their own.
int32_t ClassifyTypeTreeNode(const TypeTreeIterator& node)
{
    const TypeTreeNode& record = node.GetNode();
    if ((record.m_MetaFlag & kNotAnimatableMeta) != 0)
        return kUnbound;
    const char* type = node.Type();
    if (type == nullptr)
        return kUnbound;
    if (std::strcmp(type, "float") == 0)
        return kBindFloat;
    if (std::strcmp(type, "bool") == 0 || (std::strcmp(type, "UInt8") == 0 && (record.m_MetaFlag & kBoolByteMeta) != 0))
        return kBindBool;
    if (std::strcmp(type, "int") == 0)
        return kBindInt;
    return kUnbound;
}

// --- Life ---------------------------------------------------------------------------------------

void GenericAnimationBindingCache::Create()
{
    s_BindingCache = TRELM_NEW(GenericAnimationBindingCache, kMemAnimation)();
    // Script tables are keyed by class pointers of the loaded script domain, so they must be gone
    // before it unloads. Component tables depend only on engine types and stay until Destroy.
    GlobalCallbacks::Get().BeforeScriptDomainUnload().Register(&ClearClassTablesCallback);
}

void GenericAnimationBindingCache::Destroy()
{
    // Unregistered first, so that the callback cannot be called for a deleted cache.
    GlobalCallbacks::Get().BeforeScriptDomainUnload().Unregister(&ClearClassTablesCallback);
    TRELM_DELETE(s_BindingCache, kMemAnimation);
    s_BindingCache = nullptr;
}

GenericAnimationBindingCache& GenericAnimationBindingCache::Get()
{
    return *s_BindingCache;
}

GenericAnimationBindingCache::GenericAnimationBindingCache()
    : m_Registrations(kMemAnimation)
    , m_CustomBindings(kCustomBindingCount, nullptr, kMemAnimation)
    , m_ComponentTables(kMemAnimation)
    , m_ScriptTables(kMemAnimation)
    , m_IsActiveHash(NameHash("m_IsActive"))
{
}

// Frees the tables only. The custom bindings are not deleted here, so they remain the
// responsibility of whoever registered them.
GenericAnimationBindingCache::~GenericAnimationBindingCache()
{
    ClearClassTables();
    for (ClassBindingTable* table : m_ComponentTables)
        FreeTable(table);
}

void GenericAnimationBindingCache::ClearClassTables()
{
    for (ClassBindingTable* table : m_ScriptTables)
        FreeTable(table);
    m_ScriptTables.clear();
}

void GenericAnimationBindingCache::FreeTable(ClassBindingTable* table)
{
    if (table != nullptr)
        TRELM_FREE(kMemAnimation, table);
}

// --- Custom bindings ----------------------------------------------------------------------------

void GenericAnimationBindingCache::RegisterIAnimationBinding(const TypeRecord* type, int index, IAnimationBinding* binding)
{
    // Index 0 is excluded because a customType of 0 means that a binding has no custom handler.
    TRELM_ASSERT_MSG(index > 0 && index < kCustomBindingCount, "custom binding index below 41");
    // The order of registration matters: CreateGenericBinding asks the registrations in turn and
    // the first that accepts wins.
    m_Registrations.push_back(Registration{type, index});
    m_CustomBindings[index] = binding;
}

IAnimationBinding* GenericAnimationBindingCache::GetCustomBinding(int index) const
{
    return index >= 0 && index < kCustomBindingCount ? m_CustomBindings[index] : nullptr;
}

// --- Bindings -----------------------------------------------------------------------------------

GenericBinding GenericAnimationBindingCache::CreateTransformBinding(const char* path, uint32_t attribute)
{
    GenericBinding binding;
    binding.path = NameHash(path);
    binding.attribute = attribute;
    binding.typeID = Transform::GetTypeStatic()->classID;
    return binding;
}

// Fills the binding from names, starting from a default one so nothing survives from earlier use.
// Special handling is tried in order: humanoid muscles, then registered custom bindings. If
// neither applies, the attribute stays a name hash for lookup in a class table.
void GenericAnimationBindingCache::CreateGenericBinding(const char* path, const TypeRecord* type, int32_t script, const char* attribute,
                                                        bool isPPtrCurve, GenericBinding& binding) const
{
    binding = GenericBinding();
    binding.path = NameHash(path);
    binding.attribute = NameHash(attribute);
    binding.isPPtrCurve = isPPtrCurve ? 1 : 0;
    binding.script = PPtr<Object>(script);
    // A curve stored with a class this build does not know animates nothing (no class ID).
    if (type == nullptr)
        return;
    binding.typeID = type->classID;
    if (!isPPtrCurve && type->IsDerivedFrom(MonoBehaviour::GetTypeStatic()))
    {
        ScriptingClassPtr klass = ScriptClassOf(script);
        // Enum fields of a script are marked discrete. An unloaded script or an unknown field
        // gives 0.
        binding.isDiscreteCurve = klass != nullptr && IsEnumField(Scripting::FindField(klass, attribute)) ? 1 : 0;
    }
    if (type->classID == kAnimatorClassID)
    {
        const int32_t muscle = orvane::FindHumanoidBindingIndex(binding.attribute);
        if (muscle >= 0)
        {
            // From here the attribute is a muscle index instead of a hash, and customType is what
            // tells the two apart.
            binding.attribute = uint32_t(muscle);
            binding.customType = kMuscleCustomType;
            return;
        }
    }
    for (const Registration& registration : m_Registrations)
    {
        if (type->IsDerivedFrom(registration.type) && m_CustomBindings[registration.index]->GenerateBinding(attribute, isPPtrCurve, binding))
        {
            binding.customType = uint8_t(registration.index);
            return;
        }
    }
}

// --- Binding ------------------------------------------------------------------------------------

const TypeRecord* GenericAnimationBindingCache::BindGeneric(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    if (binding.customType != 0)
        return BindCustom(binding, transform, bound);
    if (IsClass(binding, GameObject::GetTypeStatic()))
    {
        // The active flag is the only game object property bound here, and it is refused for a
        // path hash of 0.
        if (binding.attribute != m_IsActiveHash || binding.path == 0)
        {
            ClearBound(bound);
            return nullptr;
        }
        bound.targetPtr = nullptr;
        bound.bindType = kBindGameObjectActive;
        bound.targetObject = &transform.GetGameObject();
        return &NonObjectTypes::Bool;
    }
    // Only the value type is reported here; bound is not written, so the caller must not expect a
    // target in it.
    if (binding.typeID == kAnimatorClassID)
        return &NonObjectTypes::Float;
    if (IsClass(binding, MonoBehaviour::GetTypeStatic()))
        return BindScript(binding, transform, bound);
    return BindComponentProperty(binding, transform, bound);
}

// Object curves have just two routes, a custom binding or a reference field of a script. A
// built-in component without a custom binding ends up unbound.
const TypeRecord* GenericAnimationBindingCache::BindPPtrCurve(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    if (binding.customType != 0)
        return BindCustom(binding, transform, bound);
    if (IsClass(binding, MonoBehaviour::GetTypeStatic()))
        return BindScript(binding, transform, bound);
    ClearBound(bound);
    return nullptr;
}

const TypeRecord* GenericAnimationBindingCache::BindCustom(const GenericBinding& binding, Transform& transform, BoundCurve& bound) const
{
    GameObject& gameObject = transform.GetGameObject();
    Object* target = nullptr;
    if (IsClass(binding, MonoBehaviour::GetTypeStatic()))
        target = FindScriptComponent(gameObject, ScriptClassOf(binding.script.GetInstanceID()));
    // Reached for other classes and also when no matching script was found; the component is then
    // searched by its engine type.
    if (target == nullptr)
    {
        const TypeRecord* type = TypeOfBinding(binding);
        target = type != nullptr && type->IsNumbered() ? gameObject.FindComponentByTypeIndex(type) : nullptr;
    }
    IAnimationBinding* custom = GetCustomBinding(binding.customType);
    if (target == nullptr || custom == nullptr)
    {
        ClearBound(bound);
        return nullptr;
    }
    // BindValue works on a local copy, so a refusal leaves no half-filled result in bound. It
    // starts with the target, the handler and the custom index as bindType, which sends the Set
    // and Get functions to their default case.
    BoundCurve prepared;
    prepared.bindType = binding.customType;
    prepared.customBinding = custom;
    prepared.targetObject = target;
    const TypeRecord* type = custom->BindValue(*target, binding, prepared);
    if (type == nullptr)
    {
        ClearBound(bound);
        return nullptr;
    }
    bound.targetPtr = prepared.targetPtr;
    bound.bindType = prepared.bindType;
    bound.customBinding = prepared.customBinding;
    bound.targetObject = prepared.targetObject;
    return type;
}

const ClassBindingTable* GenericAnimationBindingCache::FindComponentTable(const TypeRecord* type) const
{
    return type->runtimeTypeIndex < m_ComponentTables.size() ? m_ComponentTables[type->runtimeTypeIndex] : nullptr;
}

const TypeRecord* GenericAnimationBindingCache::BindComponentProperty(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    const TypeRecord* type = TypeOfBinding(binding);
    Component* target = type != nullptr && type->IsNumbered() ? transform.GetGameObject().FindComponentByTypeIndex(type) : nullptr;
    if (target == nullptr)
    {
        ClearBound(bound);
        return nullptr;
    }
    // Keyed by the type of the component found, not by the type in the binding, because a derived
    // component can have more fields and its own layout.
    const uint32_t index = target->GetType()->runtimeTypeIndex;
    if (index >= m_ComponentTables.size())
        m_ComponentTables.resize_initialized(index + 1, nullptr);
    // The reference is taken after the resize, which may move the array.
    ClassBindingTable*& table = m_ComponentTables[index];
    if (table == nullptr)
        table = BuildClassBindingTable(*target, nullptr);
    return LookupBinding(*table, binding, *target, target, bound);
}

const TypeRecord* GenericAnimationBindingCache::BindScript(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    MonoBehaviour* behaviour = FindScriptComponent(transform.GetGameObject(), ScriptClassOf(binding.script.GetInstanceID()));
    // Script fields live in the managed instance, so a behaviour without one cannot be bound.
    ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetLiveInstance() : nullptr;
    if (instance == nullptr)
    {
        ClearBound(bound);
        return nullptr;
    }
    // The instance's own class is the key; it may derive from the class named in the binding and
    // so have further fields.
    ScriptingClassPtr klass = Scripting::GetObjectClass(instance);
    ClassBindingTable* table = nullptr;
    for (ClassBindingTable* candidate : m_ScriptTables)
    {
        if (candidate->scriptClass == klass)
        {
            table = candidate;
            break;
        }
    }
    if (table == nullptr)
    {
        table = BuildClassBindingTable(*behaviour, klass);
        m_ScriptTables.push_back(table);
    }
    return LookupBinding(*table, binding, *behaviour, instance, bound);
}

// Finds the attribute hash by binary search and checks that the entry suits the kind of curve: a
// float curve does not bind to a reference field, nor an object curve to a number. The address is
// base plus offset, where base is the component itself or the managed instance, while target is
// always the engine object. The bound curve keeps no pointer into the table.
const TypeRecord* GenericAnimationBindingCache::LookupBinding(const ClassBindingTable& table, const GenericBinding& binding, Object& target,
                                                              void* base, BoundCurve& bound)
{
    const ClassBindingEntry* begin = table.entries;
    const ClassBindingEntry* end = begin + table.count;
    const ClassBindingEntry* entry = std::lower_bound(begin, end, binding.attribute,
                                                      [](const ClassBindingEntry& e, uint32_t hash) { return e.hash < hash; });
    const TypeRecord* type = nullptr;
    // lower_bound gives the first hash not below the one sought, so equality must still be tested.
    // With hashes 10, 20 and 35, looking for 25 stops at 35 and binds nothing.
    if (entry != end && entry->hash == binding.attribute)
    {
        if (binding.isPPtrCurve == 0)
        {
            switch (entry->bindType)
            {
                case kBindFloat: type = &NonObjectTypes::Float; break;
                case kBindBool: type = &NonObjectTypes::Bool; break;
                case kBindInt:
                case kBindEnum: type = &NonObjectTypes::Int; break;
                default: break;
            }
        }
        else if (entry->bindType == kBindScriptObjectReference)
        {
            type = entry->referenceClass;
        }
    }
    if (type == nullptr)
    {
        ClearBound(bound);
        return nullptr;
    }
    bound.targetPtr = static_cast<char*>(base) + entry->offset;
    bound.bindType = entry->bindType;
    bound.targetObject = &target;
    return type;
}

ClassBindingTable* GenericAnimationBindingCache::BuildClassBindingTable(Object& object, ScriptingClassPtr scriptClass)
{
    TypeTree tree;
    GenerateTypeTree(&object, 0, tree);
    dynamic_array<ClassBindingEntry> entries(kMemTempAlloc);
    AddTypeTreeBindings(tree, scriptClass, entries);
    // LookupBinding needs ascending hashes. The stable sort keeps tree order among equal hashes,
    // so the earliest node is the one found.
    std::stable_sort(entries.begin(), entries.end(), [](const ClassBindingEntry& a, const ClassBindingEntry& b) { return a.hash < b.hash; });

    // Header and entries share one block, with the entries right behind the header, so the single
    // free in FreeTable releases both.
    const size_t size = sizeof(ClassBindingTable) + entries.size() * sizeof(ClassBindingEntry);
    ClassBindingTable* table = static_cast<ClassBindingTable*>(TRELM_MALLOC_ALIGNED(kMemAnimation, size, 16));
    table->scriptClass = scriptClass;
    table->type = object.GetType();
    table->count = int32_t(entries.size());
    table->entries = reinterpret_cast<ClassBindingEntry*>(table + 1);
    // An empty list may have no data pointer, and memcpy must not be given a null one even for
    // zero bytes.
    if (!entries.empty())
        std::memcpy(table->entries, entries.data(), entries.size() * sizeof(ClassBindingEntry));
    return table;
}

// --- Values -------------------------------------------------------------------------------------

namespace
{
// Turns a curve value into on or off. 0.0005 is off while 0.5 and -1 are on; NaN fails both
// comparisons and is off.
bool OutsideThreshold(float value)
{
    return value < -kBoolThreshold || value > kBoolThreshold;
}

// A true floor (truncating v + 0.5 - 0.99999994 in floats rounds -1.5 to -2); curve values
// from data may be anything, so NaN gives 0 and the rest is clamped to the int range.
int32_t RoundToInt(float value)
{
    // Halves go up: 2.5 becomes 3 and -1.5 becomes -1.
    const float rounded = std::floor(value + 0.5f);
    // Only NaN differs from itself.
    if (!(rounded == rounded))
        return 0;
    if (rounded <= -2147483648.0f)
        return INT32_MIN;
    // The bound is 2 to the power 31 because a float cannot hold INT32_MAX exactly. Converting a
    // float outside the int range is undefined, so the clamps must come before the cast.
    if (rounded >= 2147483648.0f)
        return INT32_MAX;
    return int32_t(rounded);
}
} // namespace

// Writes the value in the form the target stores and returns whether the caller should treat the
// target as changed. Plain fields compare old and new, and a custom binding always reports a
// change. The target must still be alive, as the stored pointers are used unchecked.
bool SetBoundCurveFloatValue(const BoundCurve& bound, float value)
{
    switch (bound.bindType)
    {
        case kBindFloat:
        {
            float& field = *static_cast<float*>(bound.targetPtr);
            const bool changed = field != value;
            field = value;
            return changed;
        }
        case kBindBool:
        {
            uint8_t& field = *static_cast<uint8_t*>(bound.targetPtr);
            const uint8_t stored = OutsideThreshold(value) ? 1 : 0;
            const bool changed = field != stored;
            field = stored;
            return changed;
        }
        case kBindInt:
        case kBindEnum:
        {
            int32_t& field = *static_cast<int32_t*>(bound.targetPtr);
            const int32_t stored = RoundToInt(value);
            const bool changed = field != stored;
            field = stored;
            return changed;
        }
        // Goes through SetActive instead of a field write, and never reports a change to the
        // caller.
        case kBindGameObjectActive:
            static_cast<GameObject*>(bound.targetObject)->SetActive(OutsideThreshold(value));
            return false;
        default:
            if (bound.customBinding == nullptr)
                return false;
            bound.customBinding->SetFloatValue(bound, value);
            return true;
    }
}

float GetBoundCurveFloatValue(const BoundCurve& bound)
{
    switch (bound.bindType)
    {
        case kBindFloat: return *static_cast<const float*>(bound.targetPtr);
        // Any nonzero byte reads as 1, although the setter stores only 0 or 1.
        case kBindBool: return *static_cast<const uint8_t*>(bound.targetPtr) != 0 ? 1.0f : 0.0f;
        case kBindInt:
        case kBindEnum: return float(*static_cast<const int32_t*>(bound.targetPtr));
        case kBindGameObjectActive: return static_cast<const GameObject*>(bound.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
        default: return bound.customBinding != nullptr ? bound.customBinding->GetFloatValue(bound) : 0.0f;
    }
}

// The object counterpart of the float setter. A script reference is written only when the wrapper
// differs from the one in the slot; a custom binding is always called and always reports a change.
bool SetBoundCurveIntValue(const BoundCurve& bound, int32_t instanceID)
{
    if (bound.bindType == kBindScriptObjectReference)
    {
        ScriptingObjectPtr* slot = static_cast<ScriptingObjectPtr*>(bound.targetPtr);
        ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(Object::IDToPointer(instanceID));
        if (*slot == wrapper)
            return false;
        ScriptingReferenceWrapper::Assign(slot, wrapper);
        return true;
    }
    if (bound.customBinding == nullptr)
        return false;
    bound.customBinding->SetPPtrValue(bound, instanceID);
    return true;
}

// Gives 0 when the curve has neither a script reference nor a custom binding.
int32_t GetBoundCurveIntValue(const BoundCurve& bound)
{
    if (bound.bindType == kBindScriptObjectReference)
        return Scripting::GetInstanceIDFromScriptWrapper(*static_cast<ScriptingObjectPtr*>(bound.targetPtr));
    return bound.customBinding != nullptr ? bound.customBinding->GetPPtrValue(bound) : 0;
}

void AwakeAfterAnimation(Object& object)
{
    object.AwakeFromLoad(16);
}

// Recognises the pair of class and customType that CreateGenericBinding writes for a humanoid
// muscle, whose attribute must be read as an index.
bool IsMuscleBinding(const GenericBinding& binding)
{
    return binding.typeID == GenericAnimationBindingCache::kAnimatorClassID && binding.customType == GenericAnimationBindingCache::kMuscleCustomType;
}
