#pragma once
// The attribute classes of the core module that mark script classes, fields, methods and
// parameters, and the queries the engine makes of them by name: AttributeHelperEngine (required
// components, the one-per-object rule, edit-mode running, execution order), the boot
// configuration's handle and the scripting check. The attribute objects are built by the
// runtime when a member's attributes are asked for; the classes only keep what their
// constructors are given.
#include "Platform/Tarnix/Corlib.h"

namespace Tarnix
{
class Class;
class Image;
class String;
class TypeObject;
template<class T>
class ArrayOf;
} // namespace Tarnix

namespace TrelmEngine
{
// Where a component appears in the add-component menu.
class ComponentMenuAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(ComponentMenuAttribute, Tarnix::Attribute)
public:
    void Ctor(Tarnix::String* menu);
    void Ctor(Tarnix::String* menu, int32_t order);
    Tarnix::String* m_Menu;
    int32_t m_Order;
};

// A method offered in the inspector's context menu.
class ContextMenu : public Tarnix::Attribute
{
    TARNIX_CLASS(ContextMenu, Tarnix::Attribute)
public:
    static constexpr int32_t kDefaultPriority = 1000000;
    void Ctor(Tarnix::String* itemName);
    void Ctor(Tarnix::String* itemName, bool isValidateFunction);
    void Ctor(Tarnix::String* itemName, bool isValidateFunction, int32_t priority);
    Tarnix::String* m_ItemName;
    bool m_Validate;
    int32_t m_Priority;
};

// The place of a script's updates among the others'; derived classes inherit it.
class DefaultExecutionOrder : public Tarnix::Attribute
{
    TARNIX_CLASS(DefaultExecutionOrder, Tarnix::Attribute)
public:
    void Ctor(int32_t order) { m_Order = order; }
    int32_t GetOrder() const { return m_Order; }
    int32_t m_Order;
};

// Up to three components a component needs on its game object; the engine reads the fields by
// name, in order, and skips the null ones.
class RequireComponent : public Tarnix::Attribute
{
    TARNIX_CLASS(RequireComponent, Tarnix::Attribute)
public:
    static RequireComponent* New(Tarnix::Class* type0, Tarnix::Class* type1 = nullptr, Tarnix::Class* type2 = nullptr);
    void Ctor(Tarnix::TypeObject* type0);
    void Ctor(Tarnix::TypeObject* type0, Tarnix::TypeObject* type1);
    void Ctor(Tarnix::TypeObject* type0, Tarnix::TypeObject* type1, Tarnix::TypeObject* type2);
    Tarnix::TypeObject* m_Type0;
    Tarnix::TypeObject* m_Type1;
    Tarnix::TypeObject* m_Type2;
};

// The marker attributes: no fields, known by class.
#define TRELM_MARKER_ATTRIBUTE(Name)                   \
    class Name : public Tarnix::Attribute             \
    {                                                 \
        TARNIX_CLASS(Name, Tarnix::Attribute)         \
    };
TRELM_MARKER_ATTRIBUTE(DisallowMultipleComponent)
TRELM_MARKER_ATTRIBUTE(ExecuteInEditMode)
TRELM_MARKER_ATTRIBUTE(ExecuteAlways)
TRELM_MARKER_ATTRIBUTE(AssemblyIsEditorAssembly)
TRELM_MARKER_ATTRIBUTE(PreferBinarySerialization)
TRELM_MARKER_ATTRIBUTE(SerializePrivateVariables)
TRELM_MARKER_ATTRIBUTE(SerializeReference)
TRELM_MARKER_ATTRIBUTE(ImageEffectOpaque)
TRELM_MARKER_ATTRIBUTE(ImageEffectAfterScale)
TRELM_MARKER_ATTRIBUTE(ImageEffectTransformsToLDR)
TRELM_MARKER_ATTRIBUTE(ImageEffectUsesCommandBuffer)
TRELM_MARKER_ATTRIBUTE(ExcludeFromObjectFactoryAttribute)
TRELM_MARKER_ATTRIBUTE(ExcludeFromPresetAttribute)
TRELM_MARKER_ATTRIBUTE(ExtensionOfNativeClassAttribute)
TRELM_MARKER_ATTRIBUTE(HideInInspector)
TRELM_MARKER_ATTRIBUTE(ExcludeFromDocumentationAttribute)
TRELM_MARKER_ATTRIBUTE(SelectionRootAttribute)
TRELM_MARKER_ATTRIBUTE(PreserveAttribute)
#undef TRELM_MARKER_ATTRIBUTE

class HelpURLAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(HelpURLAttribute, Tarnix::Attribute)
public:
    void Ctor(Tarnix::String* url);
    Tarnix::String* m_Url;
};

// The base of the attributes that change how the inspector draws a field.
class PropertyAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(PropertyAttribute, Tarnix::Attribute)
public:
    void Ctor() {}
};

class SectionHeaderAttribute : public PropertyAttribute
{
    TARNIX_CLASS(SectionHeaderAttribute, PropertyAttribute)
public:
    void Ctor(Tarnix::String* header);
    Tarnix::String* m_Header;
};

// The default a parameter's documentation shows ("Mathf.Infinity", say).
class ParameterDefaultAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(ParameterDefaultAttribute, Tarnix::Attribute)
public:
    void Ctor(Tarnix::Object* defaultValue);
    Tarnix::Object* GetDefaultValue() { return m_DefaultValue; }
    bool Equals(Tarnix::Object* other) override;
    int32_t GetHashCode() override;
    Tarnix::Object* m_DefaultValue;
};

// Constant data on members of script classes (a text, a number, a pair of bounds), written by
// the script assemblies' attribute records; nothing in the engine reads them.
class FieldAnnotationAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(FieldAnnotationAttribute, Tarnix::Attribute)
public:
    void Ctor() {}
};

class FieldTextAttribute : public FieldAnnotationAttribute
{
    TARNIX_CLASS(FieldTextAttribute, FieldAnnotationAttribute)
public:
    void Ctor(Tarnix::String* text);
    Tarnix::String* m_Text;
};

class FieldFloatAttribute : public FieldAnnotationAttribute
{
    TARNIX_CLASS(FieldFloatAttribute, FieldAnnotationAttribute)
public:
    void Ctor() { m_Value = 8.0f; }
    void Ctor(float value) { m_Value = value; }
    float m_Value;
};

class FieldRangeAttribute : public FieldAnnotationAttribute
{
    TARNIX_CLASS(FieldRangeAttribute, FieldAnnotationAttribute)
public:
    void Ctor(float min, float max)
    {
        m_Min = min;
        m_Max = max;
    }
    float m_Min;
    float m_Max;
};

class FieldIntegerAttribute : public FieldAnnotationAttribute
{
    TARNIX_CLASS(FieldIntegerAttribute, FieldAnnotationAttribute)
public:
    void Ctor(int32_t value) { m_Value = value; }
    int32_t m_Value;
};

class FieldIntegerPairAttribute : public FieldAnnotationAttribute
{
    TARNIX_CLASS(FieldIntegerPairAttribute, FieldAnnotationAttribute)
public:
    void Ctor(int32_t first, int32_t second)
    {
        m_First = first;
        m_Second = second;
    }
    int32_t m_First;
    int32_t m_Second;
};

// A static method run when the game loads (load type 0: after the first scene, 1: before it).
class RuntimeInitializeOnLoadMethodAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(RuntimeInitializeOnLoadMethodAttribute, Tarnix::Attribute)
public:
    void Ctor() {}
    void Ctor(int32_t loadType) { m_LoadType = loadType; }
    int32_t GetLoadType() const { return m_LoadType; }
    void SetLoadType(int32_t loadType) { m_LoadType = loadType; }
    int32_t m_LoadType;
};

// The engine's questions about a script class. The walks stop below MonoBehaviour.
class AttributeHelperEngine : public Tarnix::Object
{
    TARNIX_CLASS(AttributeHelperEngine, Tarnix::Object)
public:
    // The most basic class of the chain that itself carries DisallowMultipleComponent; null when none.
    static Tarnix::TypeObject* GetParentTypeDisallowingMultipleInclusion(Tarnix::TypeObject* type);
    static Tarnix::ArrayOf<Tarnix::TypeObject*>* GetRequiredComponents(Tarnix::TypeObject* type);
    // The first non-zero GetExecuteMode up the chain.
    static int32_t CheckIsEditorScript(Tarnix::TypeObject* type);
    static int32_t GetDefaultExecutionOrderFor(Tarnix::TypeObject* type);
    // 2 for ExecuteAlways, 1 for ExecuteInEditMode (the class's own attributes, exact classes),
    // else 0; a null class raises NullReferenceException.
    static int32_t GetExecuteMode(Tarnix::TypeObject* type);
    static void StaticConstructor();

    static Tarnix::ArrayOf<Tarnix::TypeObject*>* s_DisallowMultipleComponentArray;
    static Tarnix::ArrayOf<Tarnix::TypeObject*>* s_ExecuteInEditModeArray;
    static Tarnix::ArrayOf<Tarnix::TypeObject*>* s_RequireComponentArray;
};

// The engine's boot configuration, by handle.
class BootConfigData : public Tarnix::Object
{
    TARNIX_CLASS(BootConfigData, Tarnix::Object)
public:
    // A zero handle raises ArgumentException.
    void Ctor(void* nativeHandle);
    static BootConfigData* WrapBootConfigData(void* nativeHandle);
    void* m_Ptr;
};

class ScriptingUtility : public Tarnix::Object
{
    TARNIX_CLASS(ScriptingUtility, Tarnix::Object)
public:
    static bool IsManagedCodeWorking() { return true; }
};

// The engine version an assembly was built against, and its configuration hashes
// ("Assembly:" and 40 hexadecimal digits each).
class EngineVersionAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(EngineVersionAttribute, Tarnix::Attribute)
public:
    // Only the version: the flag must be true (else ArgumentException, nothing stored).
    void Ctor(Tarnix::String* version, bool checkOnlyEngineVersion);
    void Ctor(Tarnix::String* version, Tarnix::ArrayOf<Tarnix::String*>* assemblyHashes);
    Tarnix::String* m_Version;
    Tarnix::ArrayOf<Tarnix::String*>* m_AssemblyHashes;
};

// How a script API method's result type follows from its arguments.
class ResultTypeRuleAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(ResultTypeRuleAttribute, Tarnix::Attribute)
public:
    void Ctor(Tarnix::String* rule);
    Tarnix::String* ToString() override { return m_Rule; }
    Tarnix::String* m_Rule;
};

void RegisterAttributes(Tarnix::Image* coreModule);
} // namespace TrelmEngine
