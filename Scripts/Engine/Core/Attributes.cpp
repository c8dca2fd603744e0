/*
 * Stores what attribute constructors are given, and answers the engine's questions about a script
 * class by reading those attributes back. The queries turn a type object into its class and climb
 * the parents, looking at one class's attribute set at a time, so inheritance comes from the
 * climb. They differ in which hit wins: the nearest class for edit mode and execution order, the
 * most basic one for the one-per-object rule, and all of them together for required components.
 * RegisterAttributes publishes the classes, and its name strings are what the runtime and the
 * engine look up.
 */
#include "Scripts/Engine/Core/Attributes.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/AttributeSet.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TypeObject.h"
#include "Scripts/Engine/Core/CoreTexts.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <vector>

namespace TrelmEngine
{
namespace
{
using Tarnix::Class;
using Tarnix::TypeObject;
using TypeArray = Tarnix::ArrayOf<TypeObject*>;

// Lets null through, so an absent class becomes a null type: an unused slot in
// RequireComponent::New, or the "none found" answer of a query.
TypeObject* TypeOf(Class* klass)
{
    return klass != nullptr ? klass->GetTypeObject() : nullptr;
}

// The walks of the engine's queries end below MonoBehaviour.
bool IsBelowMonoBehaviour(const Class* klass)
{
    // The null test ends the climb for a class that does not derive from MonoBehaviour, whose
    // chain runs out at the root. MonoBehaviour itself is outside the walk, so a query about it
    // finds nothing.
    return klass != nullptr && klass != MonoBehaviour::StaticClass();
}

// Answers for this one class; callers climb the parents themselves. A class may have no attribute
// set at all, which counts as not carrying the attribute.
bool CarriesOwn(const Class* klass, const Class* attributeClass)
{
    const Tarnix::AttributeSet* attributes = klass->GetAttributes();
    return attributes != nullptr && attributes->Contains(attributeClass);
}

// The class's own RequireComponent attributes, in declaration order.
std::vector<RequireComponent*> OwnRequirements(const Class* klass)
{
    std::vector<RequireComponent*> found;
    const Tarnix::AttributeSet* attributes = klass->GetAttributes();
    // Checked before ConstructAll, so a class without requirements does not pay for building its
    // attribute objects.
    if (attributes == nullptr || !attributes->Contains(RequireComponent::StaticClass()))
        return found;
    for (Tarnix::Object* attribute : *attributes->ConstructAll())
    {
        // ConstructAll builds the attributes of every kind the class carries, so the others are
        // filtered out here, along with null entries.
        if (attribute != nullptr && attribute->GetClass()->HasParent(RequireComponent::StaticClass()))
            found.push_back(static_cast<RequireComponent*>(attribute));
    }
    return found;
}

// Copies the list into a managed array with order, nulls and duplicates kept; an empty list gives
// an array of length 0, not null.
TypeArray* ToArray(const std::vector<TypeObject*>& types)
{
    TypeArray* array = TypeArray::New(static_cast<int32_t>(types.size()));
    // Each element is a reference inside a managed array, so it is written through the collector
    // and not by plain assignment.
    for (size_t i = 0; i < types.size(); ++i)
        Tarnix::Collector::Store(&array->Data()[i], types[i]);
    return array;
}

TypeArray* OneElementArray(Class* klass)
{
    return ToArray({TypeOf(klass)});
}

// Builds the usage record of an attribute class: it goes on classes only, and the flags say
// whether one class may carry several and whether derived classes inherit it.
Tarnix::AttributeUsageAttribute* ClassUsage(bool allowMultiple, bool inherited)
{
    constexpr int32_t kClassTarget = 4;
    return Tarnix::AttributeUsageAttribute::New(kClassTarget, allowMultiple, inherited);
}
} // namespace

void ComponentMenuAttribute::Ctor(Tarnix::String* menu)
{
    // m_Order is not touched here; only the overload with an order sets it.
    Tarnix::Collector::Store(&m_Menu, menu);
}

void ComponentMenuAttribute::Ctor(Tarnix::String* menu, int32_t order)
{
    Ctor(menu);
    m_Order = order;
}

void ContextMenu::Ctor(Tarnix::String* itemName)
{
    // The shorter overloads fill in defaults and end in the three-argument one, the only place
    // that stores: a name alone is stored with false and 1000000.
    Ctor(itemName, false, kDefaultPriority);
}

void ContextMenu::Ctor(Tarnix::String* itemName, bool isValidateFunction)
{
    Ctor(itemName, isValidateFunction, kDefaultPriority);
}

void ContextMenu::Ctor(Tarnix::String* itemName, bool isValidateFunction, int32_t priority)
{
    Tarnix::Collector::Store(&m_ItemName, itemName);
    m_Validate = isValidateFunction;
    m_Priority = priority;
}

// Builds the attribute from C++ classes, for native code that declares a requirement at
// registration. Classes left out become null slots, and the result is null when no object could be
// created.
RequireComponent* RequireComponent::New(Class* type0, Class* type1, Class* type2)
{
    auto* attribute = static_cast<RequireComponent*>(StaticClass()->NewObject());
    if (attribute != nullptr)
        attribute->Ctor(TypeOf(type0), TypeOf(type1), TypeOf(type2));
    return attribute;
}

// Each longer overload calls the shorter one and adds its own slot. With one type, m_Type1 and
// m_Type2 stay as the new object had them.
void RequireComponent::Ctor(TypeObject* type0)
{
    Tarnix::Collector::Store(&m_Type0, type0);
}

void RequireComponent::Ctor(TypeObject* type0, TypeObject* type1)
{
    Ctor(type0);
    Tarnix::Collector::Store(&m_Type1, type1);
}

void RequireComponent::Ctor(TypeObject* type0, TypeObject* type1, TypeObject* type2)
{
    Ctor(type0, type1);
    Tarnix::Collector::Store(&m_Type2, type2);
}

void HelpURLAttribute::Ctor(Tarnix::String* url)
{
    Tarnix::Collector::Store(&m_Url, url);
}

void SectionHeaderAttribute::Ctor(Tarnix::String* header)
{
    // Ctor is an ordinary method, not a C++ constructor, so the base's version has to be called by
    // hand.
    PropertyAttribute::Ctor();
    Tarnix::Collector::Store(&m_Header, header);
}

void ParameterDefaultAttribute::Ctor(Tarnix::Object* defaultValue)
{
    Tarnix::Collector::StoreReference(&m_DefaultValue, defaultValue);
}

// Two attributes are equal when their values are, by the value's own Equals and not by reference.
// GetHashCode uses the value's hash for the same reason; change the two together, or equal
// attributes may hash apart.
bool ParameterDefaultAttribute::Equals(Tarnix::Object* other)
{
    if (other == nullptr || !other->GetClass()->HasParent(StaticClass()))
        return false;
    Tarnix::Object* otherValue = static_cast<ParameterDefaultAttribute*>(other)->m_DefaultValue;
    // Without a value of its own there is nothing to call Equals on: two empty attributes match,
    // an empty and a filled one do not.
    if (m_DefaultValue == nullptr)
        return otherValue == nullptr;
    return m_DefaultValue->Equals(otherValue);
}

int32_t ParameterDefaultAttribute::GetHashCode()
{
    // The base hashes from the fields: with no value, every such attribute hashes alike.
    return m_DefaultValue == nullptr ? Attribute::GetHashCode() : m_DefaultValue->GetHashCode();
}

void EngineVersionAttribute::Ctor(Tarnix::String* version, bool checkOnlyEngineVersion)
{
    // Raised before anything is written, so a refused call leaves the object as it was.
    if (!checkOnlyEngineVersion)
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), CoreTexts::kEngineVersionHashesMissing);
    Tarnix::Collector::Store(&m_Version, version);
}

// Takes the hashes in place of the flag. Neither argument is checked, so a null version or array
// is stored as it comes.
void EngineVersionAttribute::Ctor(Tarnix::String* version, Tarnix::ArrayOf<Tarnix::String*>* assemblyHashes)
{
    Tarnix::Collector::Store(&m_Version, version);
    Tarnix::Collector::Store(&m_AssemblyHashes, assemblyHashes);
}

void FieldTextAttribute::Ctor(Tarnix::String* text)
{
    Tarnix::Collector::Store(&m_Text, text);
}

void ResultTypeRuleAttribute::Ctor(Tarnix::String* rule)
{
    Tarnix::Collector::Store(&m_Rule, rule);
}

// The three arrays are null until StaticConstructor runs as the class's type initialiser. Each
// then holds a single element, the type of the attribute it is named for.
TypeArray* AttributeHelperEngine::s_DisallowMultipleComponentArray;
TypeArray* AttributeHelperEngine::s_ExecuteInEditModeArray;
TypeArray* AttributeHelperEngine::s_RequireComponentArray;

void AttributeHelperEngine::StaticConstructor()
{
    Tarnix::Collector::Store(&s_DisallowMultipleComponentArray, OneElementArray(DisallowMultipleComponent::StaticClass()));
    Tarnix::Collector::Store(&s_ExecuteInEditModeArray, OneElementArray(ExecuteInEditMode::StaticClass()));
    Tarnix::Collector::Store(&s_RequireComponentArray, OneElementArray(RequireComponent::StaticClass()));
}

// The climb does not stop at the first hit: a later one, nearer MonoBehaviour, replaces it. With C
// : B : A and the marker on C and A, found is C, then A, and A is returned. Classes that share a
// marked base therefore get the same answer and count as one kind.
TypeObject* AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeObject* type)
{
    Class* found = nullptr;
    for (Class* klass = Tarnix::GetClassFromTypeObject(type); IsBelowMonoBehaviour(klass); klass = klass->GetParent())
    {
        if (CarriesOwn(klass, DisallowMultipleComponent::StaticClass()))
            found = klass;
    }
    return TypeOf(found);
}

// Gathers the requirements of the whole chain, the most derived class first. If D requires X and
// its base B requires Y and Z, the answer is X, Y, Z. Duplicates are kept. The result is null when
// no class in the chain has the attribute, and readers must accept null elements, because the
// short path below returns unused slots too.
TypeArray* AttributeHelperEngine::GetRequiredComponents(TypeObject* type)
{
    std::vector<TypeObject*> required;
    bool listed = false;
    for (Class* klass = Tarnix::GetClassFromTypeObject(type); IsBelowMonoBehaviour(klass);)
    {
        // Read once per class, since each call builds the attribute objects anew.
        const std::vector<RequireComponent*> own = OwnRequirements(klass);
        Class* const parent = klass->GetParent();
        for (RequireComponent* requirement : own)
        {
            // The common case, one attribute right below MonoBehaviour, answers its three slots as they are.
            if (!listed && own.size() == 1 && parent == MonoBehaviour::StaticClass())
                return ToArray({requirement->m_Type0, requirement->m_Type1, requirement->m_Type2});
            // Set for the attribute, not for its types: one with three null slots still gives an
            // empty array and not null, unless the short path took it. It also shuts that path,
            // which would drop what derived classes have listed.
            listed = true;
            for (TypeObject* requiredType : {requirement->m_Type0, requirement->m_Type1, requirement->m_Type2})
            {
                // Here unused slots are dropped, so the collected list has no gaps, unlike the
                // three-slot answer above.
                if (requiredType != nullptr)
                    required.push_back(requiredType);
            }
        }
        klass = parent;
    }
    return listed ? ToArray(required) : nullptr;
}

// The nearest class with a mode decides, even if a base asks for more: ExecuteInEditMode on the
// script and ExecuteAlways on its base give 1. A type without a class gives 0, as the loop is
// never entered.
int32_t AttributeHelperEngine::CheckIsEditorScript(TypeObject* type)
{
    for (Class* klass = Tarnix::GetClassFromTypeObject(type); IsBelowMonoBehaviour(klass); klass = klass->GetParent())
    {
        if (const int32_t mode = GetExecuteMode(klass->GetTypeObject()); mode != 0)
            return mode;
    }
    return 0;
}

// The nearest class that carries the attribute decides. A result of 0 can mean no attribute or an
// explicit order of 0; the caller cannot tell them apart.
int32_t AttributeHelperEngine::GetDefaultExecutionOrderFor(TypeObject* type)
{
    // Unlike the other walks, this one tests only for null, so it goes through MonoBehaviour and
    // on up to the root.
    for (Class* klass = Tarnix::GetClassFromTypeObject(type); klass != nullptr; klass = klass->GetParent())
    {
        if (!CarriesOwn(klass, DefaultExecutionOrder::StaticClass()))
            continue;
        // CarriesOwn has just found the attribute in this set, so GetAttributes is not null here;
        // only the one attribute is built.
        auto* order = static_cast<DefaultExecutionOrder*>(klass->GetAttributes()->Construct(DefaultExecutionOrder::StaticClass()));
        // The search ends at this class even when the attribute could not be built; the bases are
        // not asked.
        return order != nullptr ? order->GetOrder() : 0;
    }
    return 0;
}

// Compares attribute classes without building any attribute object, and looks at this class only;
// CheckIsEditorScript does the climbing.
int32_t AttributeHelperEngine::GetExecuteMode(TypeObject* type)
{
    const Class* klass = Tarnix::GetClassFromTypeObject(type);
    // The walks treat a missing class as an empty chain, but a direct call with one raises.
    if (klass == nullptr)
        Tarnix::Raise(nullptr);
    const Tarnix::AttributeSet* attributes = klass->GetAttributes();
    // The null test sits in the loop condition, so a class without attributes falls through to 0.
    // The first match returns, so on a class with both attributes their order in the set decides
    // between 2 and 1.
    for (int32_t i = 0; attributes != nullptr && i < attributes->GetCount(); ++i)
    {
        const Class* attributeClass = attributes->GetAttributeClass(i);
        if (attributeClass == ExecuteAlways::StaticClass())
            return 2;
        if (attributeClass == ExecuteInEditMode::StaticClass())
            return 1;
    }
    return 0;
}

void BootConfigData::Ctor(void* nativeHandle)
{
    // Checked before the store, so an object whose constructor returned never holds a null handle.
    if (nativeHandle == nullptr)
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), CoreTexts::kBootConfigNullHandle);
    m_Ptr = nativeHandle;
}

// Creates the object and runs its constructor in one step for native callers. A null handle raises
// from Ctor, after the object has been created but before it is returned.
BootConfigData* BootConfigData::WrapBootConfigData(void* nativeHandle)
{
    auto* data = static_cast<BootConfigData*>(StaticClass()->NewObject());
    if (data == nullptr)
        Tarnix::RaiseNew(Tarnix::OutOfMemoryException::StaticClass(), "Out of memory.");
    data->Ctor(nativeHandle);
    return data;
}

// The strings are a contract: classes, fields and methods are found by them, so renaming a C++
// member is harmless while changing its string is not. PropertyAttribute and
// FieldAnnotationAttribute are registered ahead of the classes that derive from them.
void RegisterAttributes(Tarnix::Image* core)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    constexpr uint32_t kSealed = TypeAttributes::Public | TypeAttributes::Sealed;
    constexpr uint16_t kPrivate = FieldAttributes::Private;

    // Both constructors share the name ".ctor"; Member with a signature picks which C++ overload
    // each entry stands for.
    ClassBuilder<ComponentMenuAttribute>(core, "TrelmEngine", "ComponentMenuAttribute", kSealed)
        .Field("m_Menu", &ComponentMenuAttribute::m_Menu, kPrivate)
        .Field("m_Order", &ComponentMenuAttribute::m_Order, kPrivate)
        .Method(".ctor", Member<ComponentMenuAttribute, void(String*)>(&ComponentMenuAttribute::Ctor), kConstructor)
        .Method(".ctor", Member<ComponentMenuAttribute, void(String*, int32_t)>(&ComponentMenuAttribute::Ctor), kConstructor);
    // The registered names differ from the C++ ones here: m_ItemName is known as menuItem,
    // m_Validate as validate and m_Priority as priority.
    ClassBuilder<ContextMenu>(core, "TrelmEngine", "ContextMenu", kSealed)
        .Field("menuItem", &ContextMenu::m_ItemName)
        .Field("validate", &ContextMenu::m_Validate)
        .Field("priority", &ContextMenu::m_Priority)
        .Method(".ctor", Member<ContextMenu, void(String*)>(&ContextMenu::Ctor), kConstructor)
        .Method(".ctor", Member<ContextMenu, void(String*, bool)>(&ContextMenu::Ctor), kConstructor)
        .Method(".ctor", Member<ContextMenu, void(String*, bool, int32_t)>(&ContextMenu::Ctor), kConstructor);
    // One per class, inherited by derived classes.
    ClassBuilder<DefaultExecutionOrder>(core, "TrelmEngine", "DefaultExecutionOrder", kSealed)
        .Field("m_Order", &DefaultExecutionOrder::m_Order, kPrivate)
        .Method(".ctor", &DefaultExecutionOrder::Ctor, kConstructor)
        .Method("get_order", &DefaultExecutionOrder::GetOrder, kAccessor)
        .ClassAttribute([] { return ClassUsage(false, true); });
    // Several are allowed on one class because each holds at most three types: a script that needs
    // five components carries two. OwnRequirements collects them all.
    ClassBuilder<RequireComponent>(core, "TrelmEngine", "RequireComponent", kSealed)
        .Field("m_Type0", &RequireComponent::m_Type0)
        .Field("m_Type1", &RequireComponent::m_Type1)
        .Field("m_Type2", &RequireComponent::m_Type2)
        .Method(".ctor", Member<RequireComponent, void(TypeObject*)>(&RequireComponent::Ctor), kConstructor)
        .Method(".ctor", Member<RequireComponent, void(TypeObject*, TypeObject*)>(&RequireComponent::Ctor), kConstructor)
        .Method(".ctor", Member<RequireComponent, void(TypeObject*, TypeObject*, TypeObject*)>(&RequireComponent::Ctor), kConstructor)
        .ClassAttribute([] { return ClassUsage(true, true); });
    ClassBuilder<DisallowMultipleComponent>(core, "TrelmEngine", "DisallowMultipleComponent", kSealed).ClassAttribute([] { return ClassUsage(false, true); });
    // Markers need neither fields nor methods: being present in a class's attribute set is their
    // whole meaning, as in GetExecuteMode.
    ClassBuilder<ExecuteInEditMode>(core, "TrelmEngine", "ExecuteInEditMode", kSealed);
    ClassBuilder<ExecuteAlways>(core, "TrelmEngine", "ExecuteAlways", kSealed);
    ClassBuilder<AssemblyIsEditorAssembly>(core, "TrelmEngine", "AssemblyIsEditorAssembly", kSealed);
    ClassBuilder<PreferBinarySerialization>(core, "TrelmEngine", "PreferBinarySerialization", kSealed);
    ClassBuilder<SerializePrivateVariables>(core, "TrelmEngine", "SerializePrivateVariables", kSealed);
    ClassBuilder<SerializeReference>(core, "TrelmEngine", "SerializeReference", kSealed);
    ClassBuilder<ImageEffectOpaque>(core, "TrelmEngine", "ImageEffectOpaque", kSealed);
    ClassBuilder<ImageEffectAfterScale>(core, "TrelmEngine", "ImageEffectAfterScale", kSealed);
    ClassBuilder<ImageEffectTransformsToLDR>(core, "TrelmEngine", "ImageEffectTransformsToLDR", kSealed);
    ClassBuilder<ImageEffectUsesCommandBuffer>(core, "TrelmEngine", "ImageEffectUsesCommandBuffer", kSealed);
    ClassBuilder<ExcludeFromObjectFactoryAttribute>(core, "TrelmEngine", "ExcludeFromObjectFactoryAttribute", kSealed);
    ClassBuilder<ExcludeFromPresetAttribute>(core, "TrelmEngine", "ExcludeFromPresetAttribute", kSealed);
    ClassBuilder<ExtensionOfNativeClassAttribute>(core, "TrelmEngine", "ExtensionOfNativeClassAttribute", kSealed);
    ClassBuilder<HideInInspector>(core, "TrelmEngine", "HideInInspector", kSealed);
    ClassBuilder<ExcludeFromDocumentationAttribute>(core, "TrelmEngine", "ExcludeFromDocumentationAttribute", kSealed);
    ClassBuilder<SelectionRootAttribute>(core, "TrelmEngine", "SelectionRootAttribute", kSealed);
    // Registered in the namespace TrelmEngine.Scripting, unlike its neighbours, though the C++
    // class sits beside them.
    ClassBuilder<PreserveAttribute>(core, "TrelmEngine.Scripting", "PreserveAttribute", kSealed);
    ClassBuilder<HelpURLAttribute>(core, "TrelmEngine", "HelpURLAttribute", kSealed)
        .Field("m_Url", &HelpURLAttribute::m_Url, kPrivate)
        .Method(".ctor", &HelpURLAttribute::Ctor, kConstructor);
    // Abstract: it serves as a base, and SectionHeaderAttribute calls its constructor.
    ClassBuilder<PropertyAttribute>(core, "TrelmEngine", "PropertyAttribute", TypeAttributes::Public | TypeAttributes::Abstract)
        .Method(".ctor", &PropertyAttribute::Ctor, kConstructor);
    ClassBuilder<SectionHeaderAttribute>(core, "TrelmEngine", "SectionHeaderAttribute", kSealed)
        .Field("header", &SectionHeaderAttribute::m_Header)
        .Method(".ctor", &SectionHeaderAttribute::Ctor, kConstructor);
    // Equals and GetHashCode are registered as overrides, so managed callers get the comparison by
    // value too.
    ClassBuilder<ParameterDefaultAttribute>(core, "TrelmEngine", "ParameterDefaultAttribute", kSealed)
        .Field("defaultValue", &ParameterDefaultAttribute::m_DefaultValue, kPrivate)
        .Method(".ctor", &ParameterDefaultAttribute::Ctor, kConstructor)
        .Method("get_defaultValue", &ParameterDefaultAttribute::GetDefaultValue, kAccessor)
        .Method("Equals", &ParameterDefaultAttribute::Equals, kOverride)
        .Method("GetHashCode", &ParameterDefaultAttribute::GetHashCode, kOverride);
    // The constructor without arguments does not write m_LoadType; the one with an integer and the
    // setter do.
    ClassBuilder<RuntimeInitializeOnLoadMethodAttribute>(core, "TrelmEngine", "RuntimeInitializeOnLoadMethodAttribute", kSealed)
        .Field("m_LoadType", &RuntimeInitializeOnLoadMethodAttribute::m_LoadType, kPrivate)
        .Method(".ctor", Member<RuntimeInitializeOnLoadMethodAttribute, void()>(&RuntimeInitializeOnLoadMethodAttribute::Ctor), kConstructor)
        .Method(".ctor", Member<RuntimeInitializeOnLoadMethodAttribute, void(int32_t)>(&RuntimeInitializeOnLoadMethodAttribute::Ctor), kConstructor)
        .Method("get_loadType", &RuntimeInitializeOnLoadMethodAttribute::GetLoadType, kAccessor)
        .Method("set_loadType", &RuntimeInitializeOnLoadMethodAttribute::SetLoadType, kAccessor);

    ClassBuilder<FieldAnnotationAttribute>(core, "TrelmEngine", "FieldAnnotationAttribute").Method(".ctor", &FieldAnnotationAttribute::Ctor, kConstructor);
    ClassBuilder<FieldTextAttribute>(core, "TrelmEngine", "FieldTextAttribute", kSealed)
        .Field("m_Text", &FieldTextAttribute::m_Text, kPrivate)
        .Method(".ctor", &FieldTextAttribute::Ctor, kConstructor);
    ClassBuilder<FieldFloatAttribute>(core, "TrelmEngine", "FieldFloatAttribute", kSealed)
        .Field("m_Value", &FieldFloatAttribute::m_Value, kPrivate)
        .Method(".ctor", Member<FieldFloatAttribute, void()>(&FieldFloatAttribute::Ctor), kConstructor)
        .Method(".ctor", Member<FieldFloatAttribute, void(float)>(&FieldFloatAttribute::Ctor), kConstructor);
    ClassBuilder<FieldRangeAttribute>(core, "TrelmEngine", "FieldRangeAttribute", kSealed)
        .Field("m_Min", &FieldRangeAttribute::m_Min, kPrivate)
        .Field("m_Max", &FieldRangeAttribute::m_Max, kPrivate)
        .Method(".ctor", &FieldRangeAttribute::Ctor, kConstructor);
    ClassBuilder<FieldIntegerAttribute>(core, "TrelmEngine", "FieldIntegerAttribute", kSealed)
        .Field("m_Value", &FieldIntegerAttribute::m_Value, kPrivate)
        .Method(".ctor", &FieldIntegerAttribute::Ctor, kConstructor);
    ClassBuilder<FieldIntegerPairAttribute>(core, "TrelmEngine", "FieldIntegerPairAttribute", kSealed)
        .Field("m_First", &FieldIntegerPairAttribute::m_First, kPrivate)
        .Field("m_Second", &FieldIntegerPairAttribute::m_Second, kPrivate)
        .Method(".ctor", &FieldIntegerPairAttribute::Ctor, kConstructor);
    ClassBuilder<EngineVersionAttribute>(core, "TrelmEngine", "EngineVersionAttribute", kSealed)
        .Field("version", &EngineVersionAttribute::m_Version, kPrivate)
        .Field("assemblyHashes", &EngineVersionAttribute::m_AssemblyHashes, kPrivate)
        .Method(".ctor", Member<EngineVersionAttribute, void(String*, bool)>(&EngineVersionAttribute::Ctor), kConstructor)
        .Method(".ctor", Member<EngineVersionAttribute, void(String*, ArrayOf<String*>*)>(&EngineVersionAttribute::Ctor), kConstructor);
    ClassBuilder<ResultTypeRuleAttribute>(core, "TrelmEngine", "ResultTypeRuleAttribute", kSealed)
        .Field("rule", &ResultTypeRuleAttribute::m_Rule, kPrivate)
        .Method(".ctor", &ResultTypeRuleAttribute::Ctor, kConstructor)
        .Method("ToString", &ResultTypeRuleAttribute::ToString, kOverride);

    // TypeInitializer hooks up StaticConstructor, which fills the three static fields registered
    // above it.
    ClassBuilder<AttributeHelperEngine>(core, "TrelmEngine", "AttributeHelperEngine", kStaticClass)
        .StaticField("_disallowMultipleComponentArray", &AttributeHelperEngine::s_DisallowMultipleComponentArray, kPrivateStatic)
        .StaticField("_executeInEditModeArray", &AttributeHelperEngine::s_ExecuteInEditModeArray, kPrivateStatic)
        .StaticField("_requireComponentArray", &AttributeHelperEngine::s_RequireComponentArray, kPrivateStatic)
        .TypeInitializer<&AttributeHelperEngine::StaticConstructor>()
        .Method("GetParentTypeDisallowingMultipleInclusion", &AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion)
        .Method("GetRequiredComponents", &AttributeHelperEngine::GetRequiredComponents)
        .Method("CheckIsEditorScript", &AttributeHelperEngine::CheckIsEditorScript)
        .Method("GetDefaultExecutionOrderFor", &AttributeHelperEngine::GetDefaultExecutionOrderFor)
        .Method("GetExecuteMode", &AttributeHelperEngine::GetExecuteMode, kInternal);
    // The handle is a void* in C++ and is declared to the runtime as IntPtr, so it is treated as a
    // plain value and not as an object reference.
    ClassBuilder<BootConfigData>(core, "TrelmEngine", "BootConfigData", kSealed)
        .FieldAs("m_Ptr", &BootConfigData::m_Ptr, GetClassType(ClassOf<IntPtr>()), kPrivate)
        .Method(".ctor", &BootConfigData::Ctor, kConstructor)
        .Method("WrapBootConfigData", &BootConfigData::WrapBootConfigData, kInternal);
    ClassBuilder<ScriptingUtility>(core, "TrelmEngine", "ScriptingUtility", kStaticClass)
        .Method("IsManagedCodeWorking", &ScriptingUtility::IsManagedCodeWorking, kInternal);
}
} // namespace TrelmEngine
