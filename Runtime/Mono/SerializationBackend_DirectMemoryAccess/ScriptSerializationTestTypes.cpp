/*
 * Describes C++ structs and classes to the script runtime as script classes and starts a script
 * manager that has loaded them. ClassBuilder ties each script name to a C++ member; engine types
 * go into the core image first, then the game classes, which derive from them and carry their
 * attributes, go into the game image. StartSerializationTestScripting runs these steps in order
 * and hands the manager to the caller. The rest is what runs during a test: callbacks that record
 * or alter values, constructors that give wrappers a native value, and a small GUI module. Tests
 * steer and observe them through static hooks, lists and counters shared by all instances.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptSerializationTestTypes.h"

#include "Runtime/IMGUI/GUIStyle.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Runtime.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Interfaces/IIMGUI.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/MonoManager.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <cstdio>
#include <deque>
#include <cstdlib>

namespace SerializationTest
{
namespace
{
    using Tarnix::ClassBuilder;
    using Tarnix::FixedBufferAttribute;
    using Tarnix::Image;
    namespace FieldAttributes = Tarnix::FieldAttributes;
    namespace TypeAttributes = Tarnix::TypeAttributes;
    // For structs held inline in their holder. The sequential layout flag goes with C++ members
    // declared in the same order as the fields are registered.
    constexpr uint32_t kValueFlags = TypeAttributes::Public | TypeAttributes::Sealed | TypeAttributes::SequentialLayout |
                                     TypeAttributes::Serializable;
    constexpr uint32_t kSerializable = TypeAttributes::Public | TypeAttributes::Serializable;

    // Each wrapper is one private pointer to a native value plus a constructor that fills it. W
    // must have a void* m_Ptr and a Construct() without parameters.
    template<class W>
    void RegisterValueWrapper(Image* core, const char* name)
    {
        ClassBuilder<W>(core, "TrelmEngine", name, kSerializable).Field("m_Ptr", &W::m_Ptr, FieldAttributes::Private).template Constructor<&W::Construct>();
    }

    // The string is the field name the runtime sees, and it often differs from the C++ member:
    // Vector2Int::x is "m_X", Bounds::extent is "m_Extents". Renaming a C++ member is harmless,
    // while changing a string changes the script class.
    void RegisterCoreValueTypes(Image* core)
    {
        ClassBuilder<Vector2>(core, "TrelmEngine", "Vector2", kValueFlags).Field("x", &Vector2::x).Field("y", &Vector2::y);
        ClassBuilder<Vector2Int>(core, "TrelmEngine", "Vector2Int", kValueFlags).Field("m_X", &Vector2Int::x).Field("m_Y", &Vector2Int::y);
        ClassBuilder<Vector3>(core, "TrelmEngine", "Vector3", kValueFlags).Field("x", &Vector3::x).Field("y", &Vector3::y).Field("z", &Vector3::z);
        ClassBuilder<Vector3Int>(core, "TrelmEngine", "Vector3Int", kValueFlags)
            .Field("m_X", &Vector3Int::x).Field("m_Y", &Vector3Int::y).Field("m_Z", &Vector3Int::z);
        ClassBuilder<Vector4>(core, "TrelmEngine", "Vector4", kValueFlags)
            .Field("x", &Vector4::x).Field("y", &Vector4::y).Field("z", &Vector4::z).Field("w", &Vector4::w);
        ClassBuilder<Quaternion>(core, "TrelmEngine", "Quaternion", kValueFlags)
            .Field("x", &Quaternion::x).Field("y", &Quaternion::y).Field("z", &Quaternion::z).Field("w", &Quaternion::w);
        ClassBuilder<Color>(core, "TrelmEngine", "Color", kValueFlags)
            .Field("r", &Color::r).Field("g", &Color::g).Field("b", &Color::b).Field("a", &Color::a);
        ClassBuilder<Color32>(core, "TrelmEngine", "Color32", kValueFlags)
            .Field("r", &Color32::r).Field("g", &Color32::g).Field("b", &Color32::b).Field("a", &Color32::a);
        // Despite the names m_XMin and m_YMin, the other two fields hold a size, not a maximum: a
        // rect from 2 to 5 across has m_XMin 2 and m_Width 3.
        ClassBuilder<Rect>(core, "TrelmEngine", "Rect", kValueFlags)
            .Field("m_XMin", &Rect::x).Field("m_YMin", &Rect::y).Field("m_Width", &Rect::width).Field("m_Height", &Rect::height);
        ClassBuilder<RectInt>(core, "TrelmEngine", "RectInt", kValueFlags)
            .Field("m_XMin", &RectInt::x).Field("m_YMin", &RectInt::y).Field("m_Width", &RectInt::width).Field("m_Height", &RectInt::height);
        ClassBuilder<Bounds>(core, "TrelmEngine", "Bounds", kValueFlags).Field("m_Center", &Bounds::center).Field("m_Extents", &Bounds::extent);
        ClassBuilder<BoundsInt>(core, "TrelmEngine", "BoundsInt", kValueFlags)
            .Field("m_Position", &BoundsInt::position).Field("m_Size", &BoundsInt::size);
        ClassBuilder<LayerMask>(core, "TrelmEngine", "LayerMask", kValueFlags).Field("m_Mask", &LayerMask::mask);
        ClassBuilder<PropertyName>(core, "TrelmEngine", "PropertyName", kValueFlags).Field("id", &PropertyName::id);
        // Sixteen and 27 float fields in the real assembly; only their size matters here.
        ClassBuilder<Matrix4x4>(core, "TrelmEngine", "Matrix4x4", kValueFlags).RuntimeLayout();
        ClassBuilder<SphericalHarmonicsL2>(core, "TrelmEngine.Rendering", "SphericalHarmonicsL2", kValueFlags).RuntimeLayout();

        ClassBuilder<SerializeField>(core, "TrelmEngine", "SerializeField");
        ClassBuilder<SerializeReference>(core, "TrelmEngine", "SerializeReference");
        ClassBuilder<SerializePrivateVariables>(core, "TrelmEngine", "SerializePrivateVariables");
        ClassBuilder<FormerlySerializedAsAttribute>(core, "TrelmEngine.Serialization", "FormerlySerializedAsAttribute")
            .Field("m_oldName", &FormerlySerializedAsAttribute::m_oldName, FieldAttributes::Private);
        ClassBuilder<MonoBehaviour>(core, "TrelmEngine", "MonoBehaviour");
        RegisterValueWrapper<CurveWrapper>(core, "AnimationCurve");
        RegisterValueWrapper<GradientWrapper>(core, "Gradient");
        RegisterValueWrapper<RectOffsetWrapper>(core, "RectOffset");
        // Spelled out instead of going through RegisterValueWrapper because a style also needs its
        // notification method, which must be found by this name.
        ClassBuilder<StyleWrapper>(core, "TrelmEngine", "GUIStyle", kSerializable)
            .Field("m_Ptr", &StyleWrapper::m_Ptr, FieldAttributes::Private)
            .template Constructor<&StyleWrapper::Construct>()
            .Method("InternalOnAfterDeserialize", &StyleWrapper::InternalOnAfterDeserialize);
        // WithCallbacks, CallbackValue and CollectingAnimal implement this interface, each
        // registering methods under these same two names.
        ClassBuilder<ISerializationCallbackReceiver>(core, "TrelmEngine", "ISerializationCallbackReceiver", TypeAttributes::Public)
            .AbstractMethod<void()>("OnAfterDeserialize")
            .AbstractMethod<void()>("OnBeforeSerialize");
    }

    // The fields the class keeps when it gains one and loses another.
    template<class T>
    ClassBuilder<T>& SharedEverythingFields(ClassBuilder<T>& builder)
    {
        // MemberAttribute applies to the field registered just before it, so m_Shared and
        // m_Animals are SerializeReference fields, while m_Thing and m_Curve are not. Moving a
        // Field call between the two would move the attribute to another field.
        return builder.Field("m_Thing", &T::m_Thing)
            .Field("m_Shared", &T::m_Shared)
            .template MemberAttribute<SerializeReference>()
            .Field("m_Animals", &T::m_Animals)
            .template MemberAttribute<SerializeReference>()
            .Field("m_Curve", &T::m_Curve);
    }

    // Builds an attribute instance that carries data, for the MemberAttribute form that takes a
    // function. The string is itself a collected object, so it is stored through the collector and
    // not by plain assignment.
    FormerlySerializedAsAttribute* FormerName(const char* oldName)
    {
        auto* attribute = static_cast<FormerlySerializedAsAttribute*>(FormerlySerializedAsAttribute::StaticClass()->NewObject());
        Tarnix::Collector::StoreReference(&attribute->m_oldName, Tarnix::String::New(oldName));
        return attribute;
    }

    void RegisterGameClasses(Image* game)
    {
// The row's Type is ignored here; the C++ member already has it. The row X(Int, int32_t) gives
// .Field("m_Int", &AllRows::m_Int) from the first macro and .Field("m_Ints", &AllRows::m_Ints)
// from the second.
#define SERIALIZATION_TEST_REGISTER_FIELD(Name, Type) .Field("m_" #Name, &AllRows::m_##Name)
#define SERIALIZATION_TEST_REGISTER_ARRAY(Name, Type) .Field("m_" #Name "s", &AllRows::m_##Name##s)
        // Registers in declaration order: one field per row, then one array per row, then the
        // list. With 29 rows that makes 29 + 29 + 1 = 59 fields. A new row in
        // SERIALIZATION_TEST_ROWS reaches the class and this registration together.
        ClassBuilder<AllRows>(game, "Game", "AllRows", kSerializable)
            SERIALIZATION_TEST_ROWS(SERIALIZATION_TEST_REGISTER_FIELD)
            SERIALIZATION_TEST_ROWS(SERIALIZATION_TEST_REGISTER_ARRAY)
            .Field("m_IntList", &AllRows::m_IntList);
#undef SERIALIZATION_TEST_REGISTER_FIELD
#undef SERIALIZATION_TEST_REGISTER_ARRAY

        // Sits in the empty namespace, unlike the other game classes, so its full name is just
        // "Node".
        ClassBuilder<Node>(game, "", "Node", kSerializable).Field("m_Value", &Node::m_Value).Field("m_Next", &Node::m_Next);
        // The enums' underlying types are 8 and 2 bytes wide, on either side of the usual 4-byte
        // int.
        ClassBuilder<Wide>(game, "Game", "Wide");
        ClassBuilder<Narrow>(game, "Game", "Narrow");
        // All these members are public in C++; what the runtime sees comes from the flags and
        // attributes given here. m_Private and m_PrivateSerialized differ only in SerializeField,
        // and the dotted name belongs to the plain int m_Dotted. The static field is backed by a
        // variable outside the class, so it takes no room in an instance.
        ClassBuilder<FieldRules>(game, "Game", "FieldRules", kSerializable)
            .Field("m_Public", &FieldRules::m_Public)
            .Field("m_Private", &FieldRules::m_Private, FieldAttributes::Private)
            .Field("m_PrivateSerialized", &FieldRules::m_PrivateSerialized, FieldAttributes::Private)
            .MemberAttribute<SerializeField>()
            .Field("m_InitOnly", &FieldRules::m_InitOnly, FieldAttributes::Public | FieldAttributes::InitOnly)
            .Field("m_NotSerialized", &FieldRules::m_NotSerialized, FieldAttributes::Public | FieldAttributes::NotSerialized)
            .Field("m_Delegate", &FieldRules::m_Delegate)
            .Field("m_Self", &FieldRules::m_Self)
            .Field("<Dotted>k__BackingField.x", &FieldRules::m_Dotted)
            .Field("m_Wide", &FieldRules::m_Wide)
            .Field("m_Narrow", &FieldRules::m_Narrow)
            .StaticField("s_Static", &s_FieldRulesStatic);
        // ClassAttribute marks the class itself, so m_Hidden stays private and has no attribute of
        // its own.
        ClassBuilder<PrivateByClass>(game, "Game", "PrivateByClass", kSerializable)
            .Field("m_Hidden", &PrivateByClass::m_Hidden, FieldAttributes::Private)
            .ClassAttribute<SerializePrivateVariables>();
        ClassBuilder<Link>(game, "Game", "Link", kSerializable).Field("m_Value", &Link::m_Value).Field("m_Other", &Link::m_Other);

        // FixedElementField describes only the first 4 of the struct's 32 bytes. The other 28 are
        // m_Rest, which no registered field mentions, so the size cannot be worked out from the
        // fields alone.
        ClassBuilder<FixedInts>(game, "Game", "<buffer>e__FixedBuffer", kValueFlags).RuntimeLayout().Field("FixedElementField", &FixedInts::FixedElementField);
        // The attribute sits on the field that holds the buffer, not on the buffer type.
        ClassBuilder<BufferHolder>(game, "Game", "BufferHolder", kValueFlags)
            .Field("buffer", &BufferHolder::buffer)
            .MemberAttribute<FixedBufferAttribute>();
        ClassBuilder<WithBuffer>(game, "Game", "WithBuffer", kSerializable).Field("m_Holder", &WithBuffer::m_Holder);

        ClassBuilder<Inner>(game, "Game", "Inner", kValueFlags).Field("a", &Inner::a).Field("b", &Inner::b);
        ClassBuilder<Outer>(game, "Game", "Outer", kValueFlags).Field("x", &Outer::x).Field("inner", &Outer::inner);
        ClassBuilder<Payload>(game, "Game", "Payload", kSerializable).Field("m_Value", &Payload::m_Value).Field("m_Inner", &Payload::m_Inner);
        // m_Last comes after every nested value, array and reference, so a transfer that takes too
        // many or too few bytes for one of them shifts what m_Last reads. m_Tail has the same
        // place in later classes.
        ClassBuilder<Composite>(game, "Game", "Composite", kSerializable)
            .Field("m_Outer", &Composite::m_Outer)
            .Field("m_Payload", &Composite::m_Payload)
            .Field("m_Outers", &Composite::m_Outers)
            .Field("m_Payloads", &Composite::m_Payloads)
            .Field("m_Thing", &Composite::m_Thing)
            .Field("m_Things", &Composite::m_Things)
            .Field("m_Last", &Composite::m_Last);
        ClassBuilder<WithNarrowReferences>(game, "Game", "WithNarrowReferences", kSerializable)
            .Field("m_Narrow", &WithNarrowReferences::m_Narrow)
            .Field("m_Narrows", &WithNarrowReferences::m_Narrows)
            .Field("m_Any", &WithNarrowReferences::m_Any);
        ClassBuilder<WithCallbacks>(game, "Game", "WithCallbacks", kSerializable)
            .Field("m_Value", &WithCallbacks::m_Value)
            .Field("m_Thing", &WithCallbacks::m_Thing)
            .Method("OnBeforeSerialize", &WithCallbacks::OnBeforeSerialize)
            .Method("OnAfterDeserialize", &WithCallbacks::OnAfterDeserialize)
            .Interface<ISerializationCallbackReceiver>();
        // A value type with the callbacks: they must run on the struct inside its holder, since
        // changes made to a copy would be lost.
        ClassBuilder<CallbackValue>(game, "Game", "CallbackValue", kValueFlags)
            .Field("m_Value", &CallbackValue::m_Value)
            .Method("OnBeforeSerialize", &CallbackValue::OnBeforeSerialize)
            .Method("OnAfterDeserialize", &CallbackValue::OnAfterDeserialize)
            .Interface<ISerializationCallbackReceiver>();
        ClassBuilder<Animal>(game, "Game", "Animal", kSerializable).Field("m_Legs", &Animal::m_Legs).Field("m_Thing", &Animal::m_Thing);
        // Only Dog's own fields are listed; m_Legs and m_Thing come from Animal. As m_Friend is an
        // Animal reference, a Dog can point at itself or at another Dog that points back.
        ClassBuilder<Dog>(game, "Game", "Dog", kSerializable)
            .Field("m_Friend", &Dog::m_Friend)
            .MemberAttribute<SerializeReference>()
            .Field("m_Bark", &Dog::m_Bark);
        ClassBuilder<Rock>(game, "Game", "Rock", kSerializable).Field("m_Weight", &Rock::m_Weight);
        // Adds no fields to Animal's, only the callbacks.
        ClassBuilder<CollectingAnimal>(game, "Game", "CollectingAnimal", kSerializable)
            .Method("OnBeforeSerialize", &CollectingAnimal::OnBeforeSerialize)
            .Method("OnAfterDeserialize", &CollectingAnimal::OnAfterDeserialize)
            .Interface<ISerializationCallbackReceiver>();
        {
            // Each Get() yields the class that the next builder takes as its declaring class, in
            // place of an image and namespace. The three must therefore be built from the outside
            // in: Barn, Stall, Pony.
            Tarnix::Class* barn = ClassBuilder<Barn>(game, "Game", "Barn", kSerializable).Get();
            Tarnix::Class* stall = ClassBuilder<Stall>(barn, "Stall", TypeAttributes::NestedPublic | TypeAttributes::Serializable).Get();
            ClassBuilder<Pony>(stall, "Pony", TypeAttributes::NestedPublic | TypeAttributes::Serializable).Field("m_Mane", &Pony::m_Mane);
        }
        // m_First, m_Second and the elements of m_Animals share the type Animal, so one object can
        // be reached through several of them. m_Rock's type is unrelated to Animal.
        ClassBuilder<Zoo>(game, "Game", "Zoo", kSerializable)
            .Field("m_First", &Zoo::m_First).MemberAttribute<SerializeReference>()
            .Field("m_Second", &Zoo::m_Second).MemberAttribute<SerializeReference>()
            .Field("m_Animals", &Zoo::m_Animals).MemberAttribute<SerializeReference>()
            .Field("m_Missing", &Zoo::m_Missing).MemberAttribute<SerializeReference>()
            .Field("m_Rock", &Zoo::m_Rock).MemberAttribute<SerializeReference>()
            .Field("m_Tail", &Zoo::m_Tail);
        ClassBuilder<WithStyles>(game, "Game", "WithStyles", kSerializable)
            .Field("m_Style", &WithStyles::m_Style)
            .Field("m_Styles", &WithStyles::m_Styles)
            .Field("m_Tail", &WithStyles::m_Tail);
        ClassBuilder<WithValues>(game, "Game", "WithValues", kSerializable)
            .Field("m_Curve", &WithValues::m_Curve)
            .Field("m_Gradient", &WithValues::m_Gradient)
            .Field("m_Offset", &WithValues::m_Offset)
            .Field("m_Curves", &WithValues::m_Curves)
            .Field("m_Gradients", &WithValues::m_Gradients)
            .Field("m_Offsets", &WithValues::m_Offsets)
            .Field("m_Tail", &WithValues::m_Tail);
        {
            // The two classes differ in two places: EverythingChanged starts with m_Gained and has
            // no m_Lost before m_Tail. The fields between stay in the same order, so they sit at
            // other positions in the data but keep their names.
            ClassBuilder<Everything> everything(game, "Game", "Everything", kSerializable);
            SharedEverythingFields(everything.Field("m_Outer", &Everything::m_Outer)).Field("m_Lost", &Everything::m_Lost).Field("m_Tail", &Everything::m_Tail);
            ClassBuilder<EverythingChanged> changed(game, "Game", "EverythingChanged", kSerializable);
            SharedEverythingFields(changed.Field("m_Gained", &EverythingChanged::m_Gained).Field("m_Outer", &EverythingChanged::m_Outer))
                .Field("m_Tail", &EverythingChanged::m_Tail);
        }
        ClassBuilder<ReferenceArrayOnly>(game, "Game", "ReferenceArrayOnly", kSerializable)
            .Field("m_Animals", &ReferenceArrayOnly::m_Animals)
            .MemberAttribute<SerializeReference>();
        ClassBuilder<FormerNamesBefore>(game, "Game", "FormerNamesBefore", kSerializable)
            .Field("m_Count", &FormerNamesBefore::m_Count)
            .Field("m_Label", &FormerNamesBefore::m_Label)
            .Field("m_Values", &FormerNamesBefore::m_Values)
            .Field("m_Node", &FormerNamesBefore::m_Node)
            .Field("m_Place", &FormerNamesBefore::m_Place)
            .Field("m_Both", &FormerNamesBefore::m_Both)
            .Field("m_Old", &FormerNamesBefore::m_Old)
            .Field("m_Older", &FormerNamesBefore::m_Older);
        // Data stored from FormerNamesBefore reaches these fields by old name: m_Count fills
        // count, m_Older fills twice. FormerNamesBefore has no m_Kept and no m_Earlier, so it
        // supplies nothing under those names. For m_Both the data holds both the current name and
        // the former one, m_Old.
        ClassBuilder<FormerNamesAfter>(game, "Game", "FormerNamesAfter", kSerializable)
            .Field("count", &FormerNamesAfter::count).MemberAttribute([] { return FormerName("m_Count"); })
            .Field("label", &FormerNamesAfter::label).MemberAttribute([] { return FormerName("m_Label"); })
            .Field("values", &FormerNamesAfter::values).MemberAttribute([] { return FormerName("m_Values"); })
            .Field("node", &FormerNamesAfter::node).MemberAttribute([] { return FormerName("m_Node"); })
            .Field("place", &FormerNamesAfter::place).MemberAttribute([] { return FormerName("m_Place"); })
            .Field("m_Both", &FormerNamesAfter::m_Both).MemberAttribute([] { return FormerName("m_Old"); })
            .Field("m_Kept", &FormerNamesAfter::m_Kept)
            .Field("twice", &FormerNamesAfter::twice)
            .MemberAttribute([] { return FormerName("m_Earlier"); })
            .MemberAttribute([] { return FormerName("m_Older"); });
        // m_Before comes first, so the callback struct is not at the start of the holder's fields.
        ClassBuilder<WithCallbackValue>(game, "Game", "WithCallbackValue", kSerializable)
            .Field("m_Before", &WithCallbackValue::m_Before)
            .Field("m_Value", &WithCallbackValue::m_Value);
    }
}

// Records m_Value before running the hook, so a hook that changes it from 5 to 6 leaves 5 in this
// entry, and 6 shows only in a later one. s_Calls is shared by all instances and lists their calls
// in the order they happened.
void WithCallbacks::OnBeforeSerialize()
{
    s_Calls.push_back(Call { true, m_Value });
    if (s_OnBefore != nullptr)
        s_OnBefore(this);
}

// The same order as above: the entry holds the value as it was when the callback began, whatever
// the hook does next.
void WithCallbacks::OnAfterDeserialize()
{
    s_Calls.push_back(Call { false, m_Value });
    if (s_OnAfter != nullptr)
        s_OnAfter(this);
}

// Marks the struct's own data in place, so a test sees the call reached the inline value.
void CallbackValue::OnBeforeSerialize()
{
    // Adds instead of assigning, so repeated calls show: 7 becomes 1007 after one call and 2007
    // after two.
    m_Value += 1000;
}

void CallbackValue::OnAfterDeserialize()
{
    // A second call would undo the first, and 0 stays 0, so a test needs a nonzero value to see
    // this one. A value of 7 written after OnBeforeSerialize and read back ends as -1007.
    m_Value = -m_Value;
}

namespace
{
    // The native value behind RectOffsetWrapper: four 32-bit ints, 16 bytes, all zero when new.
    // The wrapper keeps only a void*, so code that reads through it relies on this member order.
    struct RectOffsetNative
    {
        int32_t left, right, top, bottom;
    };

    // The values live as long as the test program: the collector need not finalise the
    // wrappers before it ends.
    template<class Native>
    void* NewNativeValue()
    {
        // One deque per Native type. Growing a deque at the end leaves its existing elements where
        // they are, so every m_Ptr handed out stays valid; a vector could move them. The deque is
        // never deleted, so no destructor runs on the values at exit.
        static std::deque<Native>* s_Values = new std::deque<Native>();
        if (s_FailValueConstruction)
            return nullptr;
        // Counted only past the failure check, and in one counter for all native types: a curve
        // and two styles give 3.
        ++s_ValueConstructions;
        return &s_Values->emplace_back();
    }
}

// Under s_FailValueConstruction these constructors leave m_Ptr null. Calling one again on the same
// wrapper points it at a fresh value, and the old one stays in the deque.
void CurveWrapper::Construct() { m_Ptr = NewNativeValue<AnimationCurve>(); }
void GradientWrapper::Construct() { m_Ptr = NewNativeValue<Gradient>(); }
void RectOffsetWrapper::Construct() { m_Ptr = NewNativeValue<RectOffsetNative>(); }
void StyleWrapper::Construct() { m_Ptr = NewNativeValue<GUIStyle>(); }

WithStyles* NewStyleHolder() { return static_cast<WithStyles*>(WithStyles::StaticClass()->NewObject()); }

StyleWrapper* NewConstructedStyle()
{
    // NewObject makes the object and Construct gives it its native style, two separate steps. If
    // construction is set to fail, the result is still a wrapper, but with a null m_Ptr.
    StyleWrapper* style = static_cast<StyleWrapper*>(StyleWrapper::StaticClass()->NewObject());
    style->Construct();
    return style;
}

// The style must have a native value: a null m_Ptr is dereferenced here without a check.
GUIStyle& NativeStyleOf(StyleWrapper* style) { return *static_cast<GUIStyle*>(style->m_Ptr); }

// One module, made on the first call and shared by all later ones. It keeps no state.
IIMGUI& GetStyleOnlyGUIModule()
{
    class StyleOnlyGUIModule : public IIMGUI
    {
    public:
        bool DoOnGUI(int, ControlIDList&, int, int, ScriptingMethodPtr, int32_t) override { return false; }
        void LinkBehaviour(ListNode<::MonoBehaviour>&) override {}
        // The class is looked up at each call, not when the module is made, so the module may be
        // created before the test classes are registered.
        ScriptingClassPtr GetGUIStyleClass() override { return StyleWrapper::StaticClass(); }
        uint32_t GetDisplayMask(ScriptingClassPtr) override { return 1; }
        ControlIDListHandle CreateControlIDList() override { return { nullptr, nullptr }; }
        void RepaintDisplay(int) override {}
    };
    static StyleOnlyGUIModule s_Module;
    return s_Module;
}

// Adds one entry per call, with -1 marking a wrapper that has no native style. The entry is made
// before the hook runs, so a font size the hook sets is not in it.
void StyleWrapper::InternalOnAfterDeserialize()
{
    s_NotifiedFontSizes.push_back(m_Ptr != nullptr ? static_cast<GUIStyle*>(m_Ptr)->m_FontSize : -1);
    if (s_OnNotified != nullptr)
        s_OnNotified(this);
}

// Counts callbacks, not collections: two such objects read give six collections and an
// s_Collections of 2.
void CollectingAnimal::OnAfterDeserialize()
{
    for (int i = 0; i < 3; ++i)
        Tarnix::Collector::Collect();
    ++s_Collections;
}

// The core image is looked up and so must be registered already, while the game image is created
// here. Call this once per runtime start.
void RegisterSerializationTestClasses()
{
    RegisterCoreValueTypes(Image::Find("TrelmEngine.CoreModule.dll"));
    RegisterGameClasses(Image::Create(Tarnix::kGameImageFileName));
}

// The order matters: the engine images must exist before classes are added to them, and the
// classes must be complete before the metadata check and before the manager loads the images.
MonoManager* StartSerializationTestScripting()
{
    ScriptingTest::RegisterScriptingTestInternalCalls();
    if (!Tarnix::Initialize())
        std::abort();
    ScriptingTest::RegisterScriptingEngineTestImages();
    RegisterSerializationTestClasses();
    Tarnix::RequireVerifiedMetadata("the serialization test images");
    // Lives until the function returns, so it covers the manager's loading too, but not the
    // runtime start or the registration above.
    TestLogCapture log; // the test core module lacks most of the engine's classes
    ScriptingTest::CompleteTestCoreModule();
    // The caller owns the manager and must delete it with this same memory label, as main does.
    MonoManager* manager = TRELM_NEW(MonoManager, kMemScriptManager)(kMemScriptManager);
    // names and kinds are parallel: entry i of one belongs to entry i of the other. The core
    // module goes with 2 and the game image with 0, so both lists must be filled in the same
    // order.
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> kinds(kMemTempAlloc);
    names.push_back(core::string("TrelmEngine.CoreModule.dll"));
    names.push_back(core::string(Tarnix::kGameImageFileName));
    kinds.push_back(2);
    kinds.push_back(0);
    // The manager must know its assemblies before AwakeFromLoad, which loads them.
    manager->SetAssemblies(names, kinds);
    manager->AwakeFromLoad(0);
    // Readiness is asked for separately, as nothing is taken back from AwakeFromLoad. Aborting
    // here means the caller only ever receives a manager that is ready and needs no check of its
    // own.
    if (!manager->IsScriptingReady())
    {
        std::fprintf(stderr, "scripting did not start\n");
        std::abort();
    }
    return manager;
}
} // namespace SerializationTest
