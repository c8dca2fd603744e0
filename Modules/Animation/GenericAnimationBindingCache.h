#pragma once
// GenericAnimationBindingCache: turns a curve's description (path, class, script, attribute) into a
// GenericBinding of hashes, and binds such a binding against a game object: the address written,
// the binding kind and the owning object (a BoundCurve). Per component class and per script class
// it keeps a table of every animatable field of the class's stored layout, sorted by the CRC-32 of
// the dotted field path, so binding is a binary search; custom bindings (IAnimationBinding) take the
// properties that are no plain fields, one per custom-type index below 41.
//
//   Life ........... Create / Destroy / Get (the module's start-up and clean-up)
//   Custom ......... RegisterIAnimationBinding
//   Bindings ....... CreateTransformBinding, CreateGenericBinding
//   Binding ........ BindGeneric, BindPPtrCurve (and the steps they take)
//   Values ......... SetBoundCurveFloatValue .. IsMuscleBinding
//
// Main thread only. Failures are silent: a null value type and a cleared bound target.

#include "Modules/Animation/AnimationClipBindingConstant.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GameObject;
class Object;
class Transform;
class TypeTreeIterator;
struct TypeRecord;

// Binding kinds of the field tables and the bound targets.
enum AnimationBindingKind : int32_t
{
    kUnbound = 0,
    kBindTransformPosition = 1,
    kBindTransformRotation = 2,
    kBindTransformScale = 3,
    kBindTransformEuler = 4,
    kBindFloat = 5,
    kBindBool = 6,
    kBindGameObjectActive = 7,
    kBindScriptObjectReference = 9,
    kBindInt = 10,
    kBindEnum = 11,
    kBindMaterialPPtr = 12,
    kBindSpritePPtr = 13,
    kBindMaterialFloat = 14,
    kBindMaterialColor = 15,
    kBindMaterialScaleAndOffset = 16,
    // One channel of a sprite renderer's colour (the channel in the target address field),
    // written through the renderer's colour setter by the legacy component's binder.
    kBindSpriteRendererColor = 17
};

// Transform channels of a transform binding's attribute.
enum TransformBindingAttribute : uint32_t
{
    kBindingPosition = 1,
    kBindingRotation = 2,
    kBindingScale = 3,
    kBindingEuler = 4
};

struct ClassBindingEntry
{
    uint32_t hash;      // CRC-32 of the dotted field path
    int32_t offset;     // from the component, or from the script instance
    int32_t bindType;   // 5, 6, 9, 10 or 11
    const TypeRecord* referenceClass; // kind 9: the engine class the field refers to
};

// One allocation: this header, then count entries (entries points behind the header).
struct ClassBindingTable
{
    ScriptingClassPtr scriptClass; // null for a component class
    const TypeRecord* type;
    int32_t count;
    ClassBindingEntry* entries;
};

class GenericAnimationBindingCache
{
public:
    static constexpr int kCustomBindingCount = 41;
    // The animator's humanoid curves.
    static constexpr uint8_t kMuscleCustomType = 8;
    // The animator's persistent class ID.
    static constexpr int32_t kAnimatorClassID = 95;

    // The process-wide cache; Create registers the script-class release callback, Destroy frees
    // every table and unregisters it.
    static void Create();
    static void Destroy();
    static GenericAnimationBindingCache& Get();

    GenericAnimationBindingCache();
    ~GenericAnimationBindingCache();
    GenericAnimationBindingCache(const GenericAnimationBindingCache&) = delete;
    GenericAnimationBindingCache& operator=(const GenericAnimationBindingCache&) = delete;

    // Frees every script table (their classes are going); component tables stay.
    void ClearClassTables();

    // index below 41, one binding per index; type: the class the binding serves (and its
    // derived classes).
    void RegisterIAnimationBinding(const TypeRecord* type, int index, IAnimationBinding* binding);
    IAnimationBinding* GetCustomBinding(int index) const;

    static GenericBinding CreateTransformBinding(const char* path, uint32_t attribute);
    // script: instance ID of the script asset for script fields, else 0.
    void CreateGenericBinding(const char* path, const TypeRecord* type, int32_t script, const char* attribute, bool isPPtrCurve,
                              GenericBinding& binding) const;

    // Value curves; transform: the one at the binding's path. The value type, or null (bound
    // cleared).
    const TypeRecord* BindGeneric(const GenericBinding& binding, Transform& transform, BoundCurve& bound);
    // Object-reference curves: the reference class, or null.
    const TypeRecord* BindPPtrCurve(const GenericBinding& binding, Transform& transform, BoundCurve& bound);
    const TypeRecord* BindCustom(const GenericBinding& binding, Transform& transform, BoundCurve& bound) const;
    const TypeRecord* BindComponentProperty(const GenericBinding& binding, Transform& transform, BoundCurve& bound);
    const TypeRecord* BindScript(const GenericBinding& binding, Transform& transform, BoundCurve& bound);

    // Tables built so far (for tests of their life).
    int GetScriptTableCount() const { return int(m_ScriptTables.size()); }
    const ClassBindingTable* FindComponentTable(const TypeRecord* type) const;

private:
    struct Registration
    {
        const TypeRecord* type;
        int32_t index;
    };

    static const TypeRecord* LookupBinding(const ClassBindingTable& table, const GenericBinding& binding, Object& target, void* base,
                                           BoundCurve& bound);
    static ClassBindingTable* BuildClassBindingTable(Object& object, ScriptingClassPtr scriptClass);
    static void FreeTable(ClassBindingTable* table);

    dynamic_array<Registration> m_Registrations;
    dynamic_array<IAnimationBinding*> m_CustomBindings;
    // By runtime type index, grown to the indices met (the module starts before the numbering).
    dynamic_array<ClassBindingTable*> m_ComponentTables;
    dynamic_array<ClassBindingTable*> m_ScriptTables;
    uint32_t m_IsActiveHash;
};

// Writes and reads through a bound target by its kind. Float writes: true when the stored value
// changed (the active flag reports no change).
bool SetBoundCurveFloatValue(const BoundCurve& bound, float value);
float GetBoundCurveFloatValue(const BoundCurve& bound);
// Object-reference curves, by instance ID.
bool SetBoundCurveIntValue(const BoundCurve& bound, int32_t instanceID);
int32_t GetBoundCurveIntValue(const BoundCurve& bound);
// After animation wrote into object's fields in place.
void AwakeAfterAnimation(Object& object);
bool IsMuscleBinding(const GenericBinding& binding);

// Kind of a type-tree node as a table entry (5, 6, 10), or 0 when it is not animatable.
int32_t ClassifyTypeTreeNode(const TypeTreeIterator& node);
