#pragma once
// The script classes of the script-field serialization tests: the core module's value types and
// serialization attributes, and game classes (in the game image) with a field and an array
// of every member row, the field rules, a composition chain and a fixed-size buffer.

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"

#include <cstdint>
#include <vector>

class GUIStyle;
class IIMGUI;
class MonoManager;

namespace SerializationTest
{
struct Vector2 { float x, y; TARNIX_VALUE_TYPE(Vector2) };
struct Vector2Int { int32_t x, y; TARNIX_VALUE_TYPE(Vector2Int) };
struct Vector3 { float x, y, z; TARNIX_VALUE_TYPE(Vector3) };
struct Vector3Int { int32_t x, y, z; TARNIX_VALUE_TYPE(Vector3Int) };
struct Vector4 { float x, y, z, w; TARNIX_VALUE_TYPE(Vector4) };
struct Quaternion { float x, y, z, w; TARNIX_VALUE_TYPE(Quaternion) };
struct Color { float r, g, b, a; TARNIX_VALUE_TYPE(Color) };
struct Color32 { uint8_t r, g, b, a; TARNIX_VALUE_TYPE(Color32) };
struct Rect { float x, y, width, height; TARNIX_VALUE_TYPE(Rect) };
struct RectInt { int32_t x, y, width, height; TARNIX_VALUE_TYPE(RectInt) };
struct Bounds { Vector3 center, extent; TARNIX_VALUE_TYPE(Bounds) };
struct BoundsInt { Vector3Int position, size; TARNIX_VALUE_TYPE(BoundsInt) };
struct LayerMask { uint32_t mask; TARNIX_VALUE_TYPE(LayerMask) };
struct PropertyName { int32_t id; TARNIX_VALUE_TYPE(PropertyName) };
// Column-major, as the engine's matrix.
struct Matrix4x4 { float m[16]; TARNIX_VALUE_TYPE(Matrix4x4) };
struct SphericalHarmonicsL2 { float coefficients[27]; TARNIX_VALUE_TYPE(SphericalHarmonicsL2) };

class SerializeField : public Tarnix::Attribute { TARNIX_CLASS(SerializeField, Tarnix::Attribute) };
class SerializeReference : public Tarnix::Attribute { TARNIX_CLASS(SerializeReference, Tarnix::Attribute) };
class SerializePrivateVariables : public Tarnix::Attribute { TARNIX_CLASS(SerializePrivateVariables, Tarnix::Attribute) };
// The former name in the private field the serializer reads, "m_oldName".
class FormerlySerializedAsAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(FormerlySerializedAsAttribute, Tarnix::Attribute)
public:
    Tarnix::String* m_oldName;
};

class MonoBehaviour : public ScriptingTest::EngineObject { TARNIX_CLASS(MonoBehaviour, ScriptingTest::EngineObject) };

// Every built member row: name, C++ type of a field of it.
#define SERIALIZATION_TEST_ROWS(X) \
    X(Int, int32_t) X(Bool, bool) X(Single, float) X(String, Tarnix::String*) X(Vector3, Vector3) X(Vector3Int, Vector3Int) \
    X(Vector2, Vector2) X(Vector2Int, Vector2Int) X(Quaternion, Quaternion) X(Color, Color) X(Bounds, Bounds) \
    X(BoundsInt, BoundsInt) X(Byte, uint8_t) X(Int16, int16_t) X(Int64, int64_t) X(Char, char16_t) X(Vector4, Vector4) \
    X(Rect, Rect) X(RectInt, RectInt) X(Matrix, Matrix4x4) X(Color32, Color32) X(LayerMask, LayerMask) \
    X(PropertyName, PropertyName) X(SH, SphericalHarmonicsL2) X(SByte, int8_t) X(UInt16, uint16_t) X(UInt32, uint32_t) \
    X(UInt64, uint64_t) X(Double, double)

#define SERIALIZATION_TEST_FIELD(Name, Type) Type m_##Name;
#define SERIALIZATION_TEST_ARRAY(Name, Type) Tarnix::ArrayOf<Type>* m_##Name##s;
class AllRows : public MonoBehaviour
{
    TARNIX_CLASS(AllRows, MonoBehaviour)
public:
    SERIALIZATION_TEST_ROWS(SERIALIZATION_TEST_FIELD)
    SERIALIZATION_TEST_ROWS(SERIALIZATION_TEST_ARRAY)
    Tarnix::List<int32_t>* m_IntList;
};
#undef SERIALIZATION_TEST_FIELD
#undef SERIALIZATION_TEST_ARRAY

// A plain serializable class, for the self-typed rule.
class Node : public Tarnix::Object
{
    TARNIX_CLASS(Node, Tarnix::Object)
public:
    int32_t m_Value;
    Node* m_Next;
};

enum class Wide : int64_t {};
TARNIX_ENUM(Wide)
enum class Narrow : int16_t {};
TARNIX_ENUM(Narrow)

// One field per rule of ShouldTransferField.
class FieldRules : public MonoBehaviour
{
    TARNIX_CLASS(FieldRules, MonoBehaviour)
public:
    int32_t m_Public;
    int32_t m_Private;
    int32_t m_PrivateSerialized;
    int32_t m_InitOnly;
    int32_t m_NotSerialized;
    Tarnix::MulticastDelegate* m_Delegate;
    FieldRules* m_Self;
    int32_t m_Dotted;
    Wide m_Wide;
    Narrow m_Narrow;
};
inline int32_t s_FieldRulesStatic;

// Private fields serialized because the class asks for it.
class PrivateByClass : public MonoBehaviour
{
    TARNIX_CLASS(PrivateByClass, MonoBehaviour)
public:
    int32_t m_Hidden;
};

// A composition chain for the depth limit: each link holds another object.
class Link : public Tarnix::Object
{
    TARNIX_CLASS(Link, Tarnix::Object)
public:
    int32_t m_Value;
    Node* m_Other;
};

// A fixed-size buffer of 8 ints inside a struct.
struct FixedInts
{
    int32_t FixedElementField;
    int32_t m_Rest[7];
    TARNIX_VALUE_TYPE(FixedInts)
};
struct BufferHolder
{
    FixedInts buffer;
    TARNIX_VALUE_TYPE(BufferHolder)
};
class WithBuffer : public MonoBehaviour
{
    TARNIX_CLASS(WithBuffer, MonoBehaviour)
public:
    BufferHolder m_Holder;
};

// Nested values: a struct in a struct, a class holding a struct, and a behaviour holding them
// alone, in arrays and lists, beside engine-object references (TrelmEngine.Object fields).
struct Inner
{
    int32_t a;
    float b;
    TARNIX_VALUE_TYPE(Inner)
};
struct Outer
{
    int32_t x;
    Inner inner;
    TARNIX_VALUE_TYPE(Outer)
};
class Payload : public Tarnix::Object
{
    TARNIX_CLASS(Payload, Tarnix::Object)
public:
    int32_t m_Value;
    Inner m_Inner;
};
class Composite : public MonoBehaviour
{
    TARNIX_CLASS(Composite, MonoBehaviour)
public:
    Outer m_Outer;
    Payload* m_Payload;
    Tarnix::ArrayOf<Outer>* m_Outers;
    Tarnix::List<Payload*>* m_Payloads;
    ScriptingTest::EngineObject* m_Thing;
    Tarnix::ArrayOf<ScriptingTest::EngineObject*>* m_Things;
    int32_t m_Last;
};

// References typed more narrowly than the engine's object class.
class WithNarrowReferences : public MonoBehaviour
{
    TARNIX_CLASS(WithNarrowReferences, MonoBehaviour)
public:
    ScriptingTest::ModuleScriptedThing* m_Narrow;
    Tarnix::ArrayOf<ScriptingTest::ModuleScriptedThing*>* m_Narrows;
    ScriptingTest::EngineObject* m_Any;
};

struct ISerializationCallbackReceiver
{
    TARNIX_INTERFACE(ISerializationCallbackReceiver)
};

// Records its callbacks: what m_Value held at each call, in order. A test sets onBefore or
// onAfter to act from inside the callback.
class WithCallbacks : public MonoBehaviour
{
    TARNIX_CLASS(WithCallbacks, MonoBehaviour)
public:
    void OnBeforeSerialize();
    void OnAfterDeserialize();

    int32_t m_Value;
    ScriptingTest::EngineObject* m_Thing;
    struct Call
    {
        bool before;
        int32_t value;
    };
    static inline std::vector<Call> s_Calls;
    static inline void (*s_OnBefore)(WithCallbacks*) = nullptr;
    static inline void (*s_OnAfter)(WithCallbacks*) = nullptr;
};

// A struct that receives the callbacks inline inside its holder.
struct CallbackValue
{
    int32_t m_Value;
    void OnBeforeSerialize();
    void OnAfterDeserialize();
    TARNIX_VALUE_TYPE(CallbackValue)
};
class WithCallbackValue : public MonoBehaviour
{
    TARNIX_CLASS(WithCallbackValue, MonoBehaviour)
public:
    int32_t m_Before;
    CallbackValue m_Value;
};

// SerializeReference fields: a base class, a derived class that refers to others (and so may
// loop back to itself), an unrelated class, and holders of single and array references.
class Animal : public Tarnix::Object
{
    TARNIX_CLASS(Animal, Tarnix::Object)
public:
    int32_t m_Legs;
    ScriptingTest::EngineObject* m_Thing;
};
class Dog : public Animal
{
    TARNIX_CLASS(Dog, Animal)
public:
    Animal* m_Friend;
    int32_t m_Bark;
};
class Rock : public Tarnix::Object
{
    TARNIX_CLASS(Rock, Tarnix::Object)
public:
    int32_t m_Weight;
};
// Runs a full collection after it was read, while the other entries are held by the registry alone.
class CollectingAnimal : public Animal
{
    TARNIX_CLASS(CollectingAnimal, Animal)
public:
    void OnBeforeSerialize() {}
    void OnAfterDeserialize();
    static inline int s_Collections = 0;
};
// A reference class declared inside two others (Game.Barn/Stall/Pony): its stored name carries
// the declaring classes.
class Barn : public Tarnix::Object
{
    TARNIX_CLASS(Barn, Tarnix::Object)
};
class Stall : public Tarnix::Object
{
    TARNIX_CLASS(Stall, Tarnix::Object)
};
class Pony : public Animal
{
    TARNIX_CLASS(Pony, Animal)
public:
    int32_t m_Mane;
};
class Zoo : public MonoBehaviour
{
    TARNIX_CLASS(Zoo, MonoBehaviour)
public:
    Animal* m_First;
    Animal* m_Second;
    Tarnix::ArrayOf<Animal*>* m_Animals;
    Animal* m_Missing;
    Rock* m_Rock;
    int32_t m_Tail;
};
class ReferenceArrayOnly : public MonoBehaviour
{
    TARNIX_CLASS(ReferenceArrayOnly, MonoBehaviour)
public:
    Tarnix::ArrayOf<Animal*>* m_Animals;
};

// The script API's value wrappers as the transfers see them: the native value's pointer first,
// made by the constructor (none while s_FailValueConstruction is set, as after a constructor
// that threw). s_ValueConstructions counts the constructions that made a value.
class CurveWrapper : public Tarnix::Object
{
    TARNIX_CLASS(CurveWrapper, Tarnix::Object)
public:
    void Construct();
    void* m_Ptr;
};
class GradientWrapper : public Tarnix::Object
{
    TARNIX_CLASS(GradientWrapper, Tarnix::Object)
public:
    void Construct();
    void* m_Ptr;
};
class RectOffsetWrapper : public Tarnix::Object
{
    TARNIX_CLASS(RectOffsetWrapper, Tarnix::Object)
public:
    void Construct();
    void* m_Ptr;
};
// The GUI's script style as its rows see it: the native style first. Its notification records
// the value it saw and may act through s_OnNotified.
class StyleWrapper : public Tarnix::Object
{
    TARNIX_CLASS(StyleWrapper, Tarnix::Object)
public:
    void Construct();
    void InternalOnAfterDeserialize();
    void* m_Ptr;
    static inline std::vector<int32_t> s_NotifiedFontSizes;
    static inline void (*s_OnNotified)(StyleWrapper*) = nullptr;
};
inline bool s_FailValueConstruction = false;
inline int s_ValueConstructions = 0;

class WithValues : public MonoBehaviour
{
    TARNIX_CLASS(WithValues, MonoBehaviour)
public:
    CurveWrapper* m_Curve;
    GradientWrapper* m_Gradient;
    RectOffsetWrapper* m_Offset;
    Tarnix::ArrayOf<CurveWrapper*>* m_Curves;
    Tarnix::ArrayOf<GradientWrapper*>* m_Gradients;
    Tarnix::ArrayOf<RectOffsetWrapper*>* m_Offsets;
    int32_t m_Tail;
};

// A GUI module that only reports StyleWrapper as its style class.
IIMGUI& GetStyleOnlyGUIModule();

class WithStyles : public MonoBehaviour
{
    TARNIX_CLASS(WithStyles, MonoBehaviour)
public:
    StyleWrapper* m_Style;
    Tarnix::ArrayOf<StyleWrapper*>* m_Styles;
    int32_t m_Tail;
};

// A holder made bare, as a reader makes one; a style constructed as the script side makes one
// (it owns a new native style), and that native style.
WithStyles* NewStyleHolder();
StyleWrapper* NewConstructedStyle();
GUIStyle& NativeStyleOf(StyleWrapper* style);

// A field of each category, and the same class after it gained a field and lost one.
class Everything : public MonoBehaviour
{
    TARNIX_CLASS(Everything, MonoBehaviour)
public:
    Outer m_Outer;
    ScriptingTest::EngineObject* m_Thing;
    Animal* m_Shared;
    Tarnix::ArrayOf<Animal*>* m_Animals;
    CurveWrapper* m_Curve;
    int32_t m_Lost;
    int32_t m_Tail;
};
class EverythingChanged : public MonoBehaviour
{
    TARNIX_CLASS(EverythingChanged, MonoBehaviour)
public:
    int32_t m_Gained;
    Outer m_Outer;
    ScriptingTest::EngineObject* m_Thing;
    Animal* m_Shared;
    Tarnix::ArrayOf<Animal*>* m_Animals;
    CurveWrapper* m_Curve;
    int32_t m_Tail;
};

// A class stored under its fields' old names, and the same fields renamed, each but m_Kept
// with its old name as its former name; m_Both's former name is stored too, beside m_Both itself;
// twice has two former names, the second of them stored.
class FormerNamesBefore : public MonoBehaviour
{
    TARNIX_CLASS(FormerNamesBefore, MonoBehaviour)
public:
    int32_t m_Count;
    Tarnix::String* m_Label;
    Tarnix::ArrayOf<int32_t>* m_Values;
    Node* m_Node;
    Outer m_Place;
    int32_t m_Both;
    int32_t m_Old;
    int32_t m_Older;
};
class FormerNamesAfter : public MonoBehaviour
{
    TARNIX_CLASS(FormerNamesAfter, MonoBehaviour)
public:
    int32_t count;
    Tarnix::String* label;
    Tarnix::ArrayOf<int32_t>* values;
    Node* node;
    Outer place;
    int32_t m_Both;
    int32_t m_Kept;
    int32_t twice;
};

// Registers the classes above (after the engine test images, before the metadata check).
void RegisterSerializationTestClasses();
// Starts the script runtime with the engine test images and the classes above, then a script
// manager that has loaded them (which builds the core classes and the transfer tables); aborts
// when any step fails. Inside the started object model, main thread.
MonoManager* StartSerializationTestScripting();
} // namespace SerializationTest
