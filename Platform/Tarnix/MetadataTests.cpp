// Class metadata: registration, the start-up check, lookups and class tests.
#include "Platform/Tarnix/AttributeSet.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Runtime.h"
#include "Platform/Tarnix/TarnixTestTypes.h"
#include "Platform/Tarnix/TypeObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{
using namespace Tarnix;
using Game::Holder;

// Classes with registration faults, in an image of their own.
class Unlisted : public Object
{
    TARNIX_CLASS(Unlisted, Object)

public:
    int32_t m_First;
    // It has no Field line in RegisterFaultyImage, so the metadata knows m_First at 16 and m_Last
    // at 24, and the four bytes at 20 belong to no registered field.
    int32_t m_Forgotten;
    int32_t m_Last;
};

// The default member initialiser makes the C++ constructor write m_Value. Registration reports
// that, because NewObject has to hand out zeroed fields until the .ctor is asked for.
class Initialised : public Object
{
    TARNIX_CLASS(Initialised, Object)

public:
    int32_t m_Value = 5;
};

// The one ClassBuilder line for it passes a null image, so no Class ever results from it.
class Settings2 : public Object
{
    TARNIX_CLASS(Settings2, Object)

public:
    float m_Volume;
};

// Its member takes 8 bytes but is registered as a 4-byte System.Int32, so the registered type and
// the real member disagree in size.
struct Mistyped
{
    TARNIX_VALUE_TYPE(Mistyped)
    int64_t m_Wide;
};

// Never registered: classes that use it must fail with an error, not crash.
class Unregistered : public Object
{
    TARNIX_CLASS(Unregistered, Object)
};

// One member can be registered and three mention Unregistered: as a parameter, as a field type and
// as an array element. A failing registration line drops that member, and the class itself
// survives.
class Owner : public Object
{
    TARNIX_CLASS(Owner, Object)

public:
    void Use(Unregistered*) {}
    int32_t m_Count;
    Unregistered* m_Item;
    ArrayOf<Unregistered*>* m_Items;
};

// Its parent has no Class to attach to, so unlike Owner the whole registration yields null.
class Orphan : public Unregistered
{
    TARNIX_CLASS(Orphan, Unregistered)
};

// Registration happens once per process; its outcome is kept for every --gtest_repeat pass.
struct FaultyImage
{
    // After registration secondImage, imageless and orphan are expected to be null, since those
    // requests are refused. The other three hold classes that exist in spite of their faults.
    Class* unlisted = nullptr;
    Class* mistyped = nullptr;
    Class* owner = nullptr;
    Class* orphan = nullptr;
    Image* secondImage = nullptr;
    Class* imageless = nullptr;
    // The messages appear only while the registration runs, so a later test or repeat pass must
    // look for them here and not in a capture of its own.
    std::vector<std::string> log;

    // Matches a part of a line, so callers can leave out any prefix the log adds. An empty log
    // matches nothing.
    bool Logged(const char* text) const
    {
        for (const std::string& line : log)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

// Both fault tests call this, and whichever runs first does the registration. The tests therefore
// do not depend on their order and can be filtered singly.
const FaultyImage& RegisterFaultyImage()
{
    // A function-local static runs its initialiser once. Running it again would register the same
    // image and classes a second time, and the recorded results would change.
    static const FaultyImage faulty = [] {
        FaultyImage result;
        // Has to exist before the first builder runs, since the refusals are logged during the
        // registration calls.
        TarnixTest::LogCapture log;
        Image* image = Image::Create("Faulty.dll");
        // The builder converts to Class* here. The gap is not looked for at this point; the test
        // calls VerifyClass for that.
        result.unlisted =
            ClassBuilder<Unlisted>(image, "Faulty", "Unlisted").Field("first", &Unlisted::m_First).Field("last", &Unlisted::m_Last);
        // FieldAs takes the field's type from its last argument instead of deducing it from the
        // member, which is how a wrong type can get in.
        result.mistyped =
            ClassBuilder<Mistyped>(image, "Faulty", "Mistyped").FieldAs("wide", &Mistyped::m_Wide, ClassOf<int32_t>()->GetType());
        ClassBuilder<Initialised>(image, "Faulty", "Initialised").Field("value", &Initialised::m_Value);
        // Same image, namespace and name as the first class above, which makes this the duplicate.
        // Its result is dropped because just the log line matters.
        ClassBuilder<Unlisted>(image, "Faulty", "Unlisted");
        // An image name can be taken once, so this second request gives null and leaves the first
        // image in use.
        result.secondImage = Image::Create("Faulty.dll");
        // The chained Field call must cope with a builder that holds no class. Get then returns
        // null.
        result.imageless = ClassBuilder<Settings2>(nullptr, "Faulty", "Settings2").Field("volume", &Settings2::m_Volume).Get();
        // The count line succeeds while item, items and Use are each refused with a message of
        // their own, so one wrong line does not hide the faults after it.
        result.owner = ClassBuilder<Owner>(image, "Faulty", "Owner")
                           .Field("count", &Owner::m_Count)
                           .Field("item", &Owner::m_Item)
                           .Field("items", &Owner::m_Items)
                           .Method("Use", &Owner::Use);
        result.orphan = ClassBuilder<Orphan>(image, "Faulty", "Orphan");
        // Copied while the capture is still alive; the lambda's end destroys it.
        result.log = log.Lines();
        return result;
    }();
    return faulty;
}

TEST(MetadataTests, CheckFindsRegistrationFaults)
{
    const FaultyImage& faulty = RegisterFaultyImage();
    // A second capture, because VerifyClass logs at the moment it is called. Its two messages are
    // looked up here, those of the registration in faulty.log.
    TarnixTest::LogCapture log;
    EXPECT_FALSE(VerifyClass(faulty.unlisted));
    // Fields start after the 16-byte object header. m_First fills 16 to 19, so the next registered
    // int32 is expected at 20, but m_Last really lies at 24.
    EXPECT_TRUE(log.Contains("Unlisted.last lies at 24, expected 20")) << "the forgotten member shows as a gap";
    EXPECT_FALSE(VerifyClass(faulty.mistyped));
    EXPECT_TRUE(log.Contains("Mistyped.wide is registered as System.Int32 (4 bytes) but its member has 8 bytes"));

    EXPECT_TRUE(faulty.Logged("the C++ constructor of Faulty.Initialised writes fields"));
    EXPECT_TRUE(faulty.Logged("Faulty.Unlisted is registered twice"));
    EXPECT_EQ(faulty.secondImage, nullptr);
    EXPECT_EQ(faulty.imageless, nullptr) << "a class without an image is refused and its registration lines do nothing";
    EXPECT_TRUE(faulty.Logged("class Faulty.Settings2 has no image"));
}

// A field, an array of the type, a parameter and a parent each need the other class to be
// registered first. The messages name both classes, which tells the maintainer which registration
// to move up.
TEST(MetadataTests, UsingAClassBeforeItIsRegisteredIsAnError)
{
    const FaultyImage& faulty = RegisterFaultyImage();
    ASSERT_NE(faulty.owner, nullptr);
    EXPECT_TRUE(faulty.Logged("Faulty.Owner.item: register (anonymous namespace)::Unregistered before Faulty.Owner"));
    EXPECT_TRUE(faulty.Logged("Faulty.Owner.items: register Tarnix::ArrayOf<(anonymous namespace)::Unregistered*> before Faulty.Owner"));
    EXPECT_TRUE(faulty.Logged("Faulty.Owner::Use: register (anonymous namespace)::Unregistered before Faulty.Owner"));
    // FindField and FindOwnMethod return null for the refused members, so a partly registered
    // class is visible through lookups and not just through the log.
    EXPECT_NE(faulty.owner->FindField("count"), nullptr) << "what could be registered is";
    EXPECT_EQ(faulty.owner->FindField("item"), nullptr);
    EXPECT_EQ(faulty.owner->FindOwnMethod("Use", 1), nullptr);
    EXPECT_EQ(faulty.orphan, nullptr);
    EXPECT_TRUE(faulty.Logged("register (anonymous namespace)::Unregistered before Faulty.Orphan")) << "a parent first";
}

using IntStringDictionary = Dictionary<int32_t, String*>;
using IntPointDictionary = Dictionary<int32_t, Game::Point>;

// Compares registered offsets with the C++ layout. The metadata would otherwise read or write the
// wrong bytes of an object with no compile error.
TEST(MetadataTests, RegisteredOffsetsAreTheRealOnes)
{
    // One row per field, with the offset counted from the start of the object, header included.
    struct Expected
    {
        Class* klass;
        const char* field;
        size_t offset;
    };
    // For reference classes offsetof already counts the header. A value type has none in C++, so
    // Point.y adds 16 to match its boxed layout. Literal offsets follow from sizes: List's _items
    // pointer at 16 takes 8 bytes, so _size is at 24 and the 4-byte _size puts _version at 28.
    const Expected table[] = {
        {Holder::StaticClass(), "name", offsetof(Holder, m_Name)},
        {Holder::StaticClass(), "numbers", offsetof(Holder, m_Numbers)},
        {Holder::StaticClass(), "position", offsetof(Holder, m_Position)},
        {Holder::StaticClass(), "mode", offsetof(Holder, m_Mode)},
        {Holder::StaticClass(), "count", offsetof(Holder, m_Count)},
        {Game::Unit::StaticClass(), "health", offsetof(Game::Unit, m_Health)},
        {Game::Point::StaticClass(), "y", 16 + offsetof(Game::Point, y)},
        {ClassOf<Game::Mode>(), "value__", 16},
        {String::StaticClass(), "m_stringLength", 16},
        {String::StaticClass(), "m_firstChar", 20},
        {Exception::StaticClass(), "_message", offsetof(Exception, m_Message)},
        {ArgumentException::StaticClass(), "_paramName", offsetof(ArgumentException, m_ParamName)},
        {List<float>::StaticClass(), "_items", 16},
        {List<float>::StaticClass(), "_size", 24},
        {List<float>::StaticClass(), "_version", 28},
        {Dictionary<int32_t, String*>::StaticClass(), "_entries", offsetof(IntStringDictionary, m_Entries)},
    };
    for (const Expected& row : table)
    {
        Field* field = row.klass->FindField(row.field);
        // Stops the test here, since the next line dereferences the field.
        ASSERT_NE(field, nullptr) << row.klass->GetFullName() << "." << row.field;
        EXPECT_EQ(field->GetOffset(), static_cast<int32_t>(row.offset)) << row.klass->GetFullName() << "." << row.field;
        // The offset comparison covers one field; VerifyClass checks the layout of the whole
        // class.
        EXPECT_TRUE(VerifyClass(row.klass)) << row.klass->GetFullName();
    }
    // Lazily made generic instances pass the same check.
    EXPECT_TRUE(VerifyClass(Dictionary<String*, Game::Point>::Entry::StaticClass()));
}

// Lookup takes an assembly, a namespace and a name, and all three must match. A miss gives null
// and is no error.
TEST(MetadataTests, ImagesAndClassesAreFoundByName)
{
    Image* corlib = Image::GetCorlib();
    ASSERT_NE(corlib, nullptr);
    EXPECT_STREQ(corlib->GetFileName(), "mscorlib.dll");
    EXPECT_EQ(Image::Find("mscorlib"), corlib) << "by assembly name";
    EXPECT_EQ(Image::GetImage(0), corlib) << "registered first";
    EXPECT_EQ(corlib->GetClass(0), Object::StaticClass()) << "deterministic order";
    EXPECT_EQ(Image::Find("Missing.dll"), nullptr);

    // A null expected class marks a lookup that must fail.
    struct Lookup
    {
        const char* assembly;
        const char* nameSpace;
        const char* name;
        Class* expected;
    };
    // A nested class is reached through its outer class with a slash: "Holder/Settings" is found
    // while "Settings" alone is not. The later null rows vary one part at a time: an unknown
    // nested name, an empty namespace, the wrong assembly and an unknown assembly.
    const Lookup table[] = {
        {"mscorlib.dll", "System", "Object", Object::StaticClass()},
        {"mscorlib.dll", "System", "Int32", ClassOf<int32_t>()},
        {"mscorlib.dll", "System", "String", String::StaticClass()},
        {"mscorlib.dll", "System", "Type", TypeObject::StaticClass()},
        {"mscorlib.dll", "System.Collections.Generic", "List`1", GetListDefinition()},
        {"mscorlib.dll", "System.Collections.Generic", "Dictionary`2", GetDictionaryDefinition()},
        {"mscorlib.dll", "System", "NullReferenceException", NullReferenceException::StaticClass()},
        {"mscorlib.dll", "System", "MissingMethodException", MissingMethodException::StaticClass()},
        {Tarnix::kGameImageFileName, "Game", "Holder", Holder::StaticClass()},
        {Tarnix::kGameImageFileName, "Game", "Holder/Settings", Game::Settings::StaticClass()},
        {Tarnix::kGameImageFileName, "Game", "Point", Game::Point::StaticClass()},
        {Tarnix::kGameImageFileName, "Game", "Settings", nullptr},
        {Tarnix::kGameImageFileName, "Game", "Holder/Missing", nullptr},
        {Tarnix::kGameImageFileName, "", "Holder", nullptr},
        {"mscorlib.dll", "Game", "Holder", nullptr},
        {"Other.dll", "Game", "Holder", nullptr},
    };
    for (const Lookup& row : table)
        EXPECT_EQ(FindClassInAssembly(row.assembly, row.nameSpace, row.name), row.expected) << row.assembly << " " << row.nameSpace << "." << row.name;

    // The nested class itself reports an empty namespace. Its full name takes "Game" from the
    // declaring class, so code that needs a unique name must use GetFullName.
    Class* settings = Game::Settings::StaticClass();
    EXPECT_EQ(settings->GetDeclaringClass(), Holder::StaticClass());
    EXPECT_STREQ(settings->GetNamespace(), "");
    EXPECT_STREQ(settings->GetFullName(), "Game.Holder/Settings");
    ASSERT_EQ(Holder::StaticClass()->GetNestedClasses().size(), 1u);
    EXPECT_TRUE(List<int32_t>::StaticClass()->GetNestedClasses().empty());
}

// HasParent follows base classes and counts the class itself. IsSubclassOf also looks at
// interfaces when its second argument is true, including those that an interface extends.
TEST(MetadataTests, ClassTests)
{
    Class* object = Object::StaticClass();
    Class* holder = Holder::StaticClass();
    Class* unit = Game::Unit::StaticClass();
    Class* killable = ClassOf<Game::IKillable>();
    Class* damageable = ClassOf<Game::IDamageable>();

    EXPECT_TRUE(unit->HasParent(unit));
    EXPECT_TRUE(unit->HasParent(holder));
    EXPECT_TRUE(unit->HasParent(object));
    EXPECT_FALSE(holder->HasParent(unit));
    EXPECT_FALSE(unit->HasParent(killable)) << "interfaces are no parents";
    EXPECT_TRUE(unit->IsSubclassOf(killable, true));
    EXPECT_TRUE(unit->IsSubclassOf(damageable, true)) << "through the interface's own base interface";
    // The same pair as the line before; only the flag differs, so the interface is not considered.
    EXPECT_FALSE(unit->IsSubclassOf(damageable, false));
    EXPECT_FALSE(holder->IsSubclassOf(damageable, true));
    EXPECT_TRUE(killable->IsSubclassOf(damageable, true));
    EXPECT_TRUE(ClassOf<int32_t>()->HasParent(ValueType::StaticClass()));
    EXPECT_TRUE(ClassOf<Game::Mode>()->HasParent(Enum::StaticClass()));
    EXPECT_TRUE(NullReferenceException::StaticClass()->HasParent(Exception::StaticClass()));

    // The flags are checked in full for each class, so a kind that wrongly sets a second flag
    // fails too.
    struct Kinds
    {
        Class* klass;
        bool valueType, isEnum, isInterface, isAbstract, genericDefinition, genericInstance;
    };
    // Some kinds imply others: an enum is also a value type, and an interface is also abstract. A
    // generic definition and a generic instance exclude each other here, as the two List rows
    // show.
    const Kinds table[] = {
        {object, false, false, false, false, false, false},
        {ClassOf<Game::Point>(), true, false, false, false, false, false},
        {ClassOf<Game::Mode>(), true, true, false, false, false, false},
        {damageable, false, false, true, true, false, false},
        {Game::Shape::StaticClass(), false, false, false, true, false, false},
        {Array::StaticClass(), false, false, false, true, false, false},
        {GetListDefinition(), false, false, false, false, true, false},
        {List<int32_t>::StaticClass(), false, false, false, false, false, true},
        {ClassOf<double>(), true, false, false, false, false, false},
    };
    for (const Kinds& row : table)
    {
        // Adds the class name to any failure in this pass, which the plain bool comparisons would
        // not show.
        SCOPED_TRACE(row.klass->GetFullName());
        EXPECT_EQ(row.klass->IsValueType(), row.valueType);
        EXPECT_EQ(row.klass->IsEnum(), row.isEnum);
        EXPECT_EQ(row.klass->IsInterface(), row.isInterface);
        EXPECT_EQ(row.klass->IsAbstract(), row.isAbstract);
        EXPECT_EQ(row.klass->IsGenericDefinition(), row.genericDefinition);
        EXPECT_EQ(row.klass->IsGenericInstance(), row.genericInstance);
    }
    // Masked, because the flags word can hold other bits next to Serializable.
    EXPECT_EQ(holder->GetFlags() & TypeAttributes::Serializable, TypeAttributes::Serializable);
    EXPECT_EQ(ClassOf<Game::Mode>()->GetElementClass(), ClassOf<uint8_t>()) << "an enum's base type";
    EXPECT_EQ(GetListDefinition()->GetGenericArity(), 1);
}

// GetValueSize is the space a value takes in a field or array element, not the size of the object.
// Reference classes therefore give 8, the size of a pointer, however large their instances are.
TEST(MetadataTests, TypeKindsAndValueSizes)
{
    struct Row
    {
        Class* klass;
        ElementType kind;
        int32_t valueSize;
    };
    // Mode is a ValueType of 1 byte because its base type is uint8_t. The open List definition has
    // no usable value size and gives -1, while the closed List<int32_t> is an ordinary 8-byte
    // reference.
    const Row table[] = {
        {ClassOf<void>(), ElementType::Void, 0},
        {ClassOf<bool>(), ElementType::Boolean, 1},
        {ClassOf<char16_t>(), ElementType::Char, 2},
        {ClassOf<int8_t>(), ElementType::I1, 1},
        {ClassOf<uint8_t>(), ElementType::U1, 1},
        {ClassOf<int16_t>(), ElementType::I2, 2},
        {ClassOf<uint16_t>(), ElementType::U2, 2},
        {ClassOf<int32_t>(), ElementType::I4, 4},
        {ClassOf<uint32_t>(), ElementType::U4, 4},
        {ClassOf<int64_t>(), ElementType::I8, 8},
        {ClassOf<uint64_t>(), ElementType::U8, 8},
        {ClassOf<float>(), ElementType::R4, 4},
        {ClassOf<double>(), ElementType::R8, 8},
        {ClassOf<IntPtr>(), ElementType::I, 8},
        {ClassOf<UIntPtr>(), ElementType::U, 8},
        {String::StaticClass(), ElementType::String, 8},
        {Object::StaticClass(), ElementType::Object, 8},
        {Holder::StaticClass(), ElementType::Class, 8},
        {ClassOf<Game::Point>(), ElementType::ValueType, 8},
        {ClassOf<Game::Mode>(), ElementType::ValueType, 1},
        {ArrayOf<int32_t>::StaticClass(), ElementType::SzArray, 8},
        {List<int32_t>::StaticClass(), ElementType::GenericInst, 8},
        {GetListDefinition(), ElementType::Class, -1},
    };
    for (const Row& row : table)
    {
        EXPECT_EQ(row.klass->GetType()->kind, row.kind) << row.klass->GetFullName();
        EXPECT_EQ(row.klass->GetValueSize(), row.valueSize) << row.klass->GetFullName();
    }
    // Point has a value size of 8 in the table and an instance size of 24 here. Mixing the two up
    // would copy the header as data or cut the value short.
    EXPECT_EQ(ClassOf<Game::Point>()->GetInstanceSize(), 16 + 8) << "a value type's instance size includes the header";
    EXPECT_EQ(Holder::StaticClass()->GetInstanceSize(), static_cast<int32_t>(sizeof(Holder)));
}

// Field order is part of the contract, so moving a Field line in Holder's registration fails this
// test.
TEST(MetadataTests, FieldsKeepDeclarationOrderTypesAndFlags)
{
    const auto& fields = Holder::StaticClass()->GetFields();
    // The static field "shared" is listed along with the instance fields.
    const char* names[] = {"name", "numbers", "names", "other", "position", "mode", "count", "shared"};
    // Must stop on a mismatch, because the loop indexes names by the size of fields.
    ASSERT_EQ(fields.size(), std::size(names));
    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_STREQ(fields[i]->GetName(), names[i]);

    Field* numbers = Holder::StaticClass()->FindField("numbers");
    EXPECT_EQ(numbers->GetType()->kind, ElementType::SzArray);
    // The field's type gives the array class; the element type is one step further, through
    // GetElementClass.
    EXPECT_EQ(numbers->GetType()->klass->GetElementClass(), ClassOf<int32_t>());
    EXPECT_EQ(numbers->GetParent(), Holder::StaticClass());
    // Compared whole, unlike the InitOnly check below, so any additional flag on this field would
    // fail.
    EXPECT_EQ(numbers->GetFlags(), FieldAttributes::Public);
    EXPECT_EQ(Holder::StaticClass()->FindField("names")->GetFlags(), FieldAttributes::Private | FieldAttributes::NotSerialized);
    EXPECT_EQ(Holder::StaticClass()->FindField("count")->GetFlags() & FieldAttributes::InitOnly, FieldAttributes::InitOnly);
    EXPECT_EQ(Holder::StaticClass()->FindField("position")->GetType()->klass, ClassOf<Game::Point>());
    EXPECT_EQ(Holder::StaticClass()->FindField("mode")->GetType()->klass, ClassOf<Game::Mode>());

    // A static field has no place in an instance, so its offset is -1 and its storage is the C++
    // static variable. Code that adds offsets to an object must test IsStatic first.
    Field* shared = Holder::StaticClass()->FindField("shared");
    EXPECT_TRUE(shared->IsStatic());
    EXPECT_EQ(shared->GetOffset(), -1);
    EXPECT_EQ(shared->GetStaticAddress(), &Holder::s_Shared);

    // The lookup climbs to the parent and returns the very same Field record, not a copy for Unit.
    EXPECT_EQ(Game::Unit::StaticClass()->FindField("name"), numbers->GetParent()->FindField("name")) << "found in the base class";
    EXPECT_EQ(Game::Unit::StaticClass()->FindField("missing"), nullptr);
}

// FindOwnMethod picks by name and parameter count: Update is found with 0 parameters and not with
// 1.
TEST(MetadataTests, MethodsCarrySignatures)
{
    Class* holder = Holder::StaticClass();
    Method* tryFind = holder->FindOwnMethod("TryFind", 2);
    ASSERT_NE(tryFind, nullptr);
    EXPECT_TRUE(tryFind->IsInstance());
    EXPECT_EQ(tryFind->GetReturnType()->kind, ElementType::Boolean);
    EXPECT_EQ(tryFind->GetParameterType(0)->klass, String::StaticClass());
    EXPECT_FALSE(tryFind->GetParameterType(0)->byRef);
    // An out parameter is by-reference and marked out, while its klass stays the plain Int32.
    // Callers must look at byRef to know that the argument is the address of a variable.
    EXPECT_TRUE(tryFind->GetParameterType(1)->byRef);
    EXPECT_TRUE(tryFind->GetParameterType(1)->IsOut());
    EXPECT_EQ(tryFind->GetParameterType(1)->klass, ClassOf<int32_t>());

    // A count of -1 finds the method whatever number of parameters it has.
    Method* sum = holder->FindOwnMethod("Sum", -1);
    ASSERT_NE(sum, nullptr);
    EXPECT_TRUE(sum->IsStatic());
    EXPECT_EQ(sum->GetParameterType(0)->kind, ElementType::SzArray);
    EXPECT_EQ(holder->FindOwnMethod("Update", 0)->GetReturnType()->kind, ElementType::Void);
    EXPECT_EQ(holder->FindOwnMethod("Update", 1), nullptr);
    EXPECT_EQ(holder->FindOwnMethod(".ctor", 0)->GetFlags() & MethodAttributes::SpecialName, MethodAttributes::SpecialName);

    // Interface methods carry their signature like others, but are flagged abstract.
    Method* damage = ClassOf<Game::IDamageable>()->FindOwnMethod("Damage", 1);
    ASSERT_NE(damage, nullptr);
    EXPECT_EQ(damage->GetFlags() & MethodAttributes::Abstract, MethodAttributes::Abstract);
    EXPECT_EQ(damage->GetParameterType(0)->kind, ElementType::R4);
}

// Creation and construction are two steps. NewObject leaves m_Count at 0, and
// RunDefaultConstructor then sets it to 7.
TEST(MetadataTests, NewObjectIsZeroedAndTheConstructorRunsOnlyWhenAsked)
{
    Class* holder = Holder::StaticClass();
    Holder* bare = static_cast<Holder*>(holder->NewObject());
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->m_Count, 0);
    EXPECT_EQ(bare->m_Name, nullptr);
    EXPECT_TRUE(holder->HasDefaultConstructor());
    EXPECT_TRUE(holder->RunDefaultConstructor(bare));
    EXPECT_EQ(bare->m_Count, 7);

    // Unit relies on the constructor it inherits, and m_Count becoming 7 proves that Holder's
    // .ctor really ran on the Unit object.
    Game::Unit* unit = static_cast<Game::Unit*>(Game::Unit::StaticClass()->NewObject());
    EXPECT_TRUE(Game::Unit::StaticClass()->RunDefaultConstructor(unit)) << "the parent's .ctor";
    EXPECT_EQ(unit->m_Count, 7);
    EXPECT_FALSE(Game::Settings::StaticClass()->HasDefaultConstructor());

    // Begins just before the refusals, so the message checked below can only come from them.
    TarnixTest::LogCapture log;
    EXPECT_EQ(Game::Shape::StaticClass()->NewObject(), nullptr) << "abstract";
    // Interfaces and open generic definitions are refused with null just like abstract classes, so
    // callers of NewObject must test the result.
    EXPECT_EQ(ClassOf<Game::IDamageable>()->NewObject(), nullptr);
    EXPECT_EQ(String::StaticClass()->NewObject(), nullptr) << "strings need their length";
    EXPECT_EQ(GetListDefinition()->NewObject(), nullptr);
    EXPECT_TRUE(log.Contains("cannot create an instance of Game.Shape"));
}

// Attributes are stored as a set on the class or field, and objects are made from it on request
// through Construct or ConstructAll.
TEST(MetadataTests, AttributesAndTypeObjects)
{
    Class* holder = Holder::StaticClass();
    Class* tag = Game::TagAttribute::StaticClass();
    EXPECT_TRUE(holder->HasAttribute(tag));
    EXPECT_TRUE(holder->HasAttribute(Attribute::StaticClass())) << "a subclass of the asked class counts";
    // Unit derives from Holder, yet Holder's attribute is not reported for it.
    EXPECT_FALSE(Game::Unit::StaticClass()->HasAttribute(tag));
    // The pointer is null for a class without attributes, as Settings shows below, so it must be
    // tested before use.
    const AttributeSet* attributes = holder->GetAttributes();
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(static_cast<Game::TagAttribute*>(attributes->Construct(tag))->m_Value, 3);
    ArrayOf<Object*>* all = attributes->ConstructAll();
    ASSERT_EQ(all->GetLength(), 1);
    EXPECT_EQ((*all)[0]->GetClass(), tag);
    EXPECT_EQ(Game::Settings::StaticClass()->GetAttributes(), nullptr);

    // Holder and its field carry the same attribute class with different values, 3 and 5. This
    // shows that each set keeps its own arguments.
    Field* names = holder->FindField("names");
    EXPECT_TRUE(names->HasAttribute(tag));
    EXPECT_EQ(static_cast<Game::TagAttribute*>(names->GetAttributes()->Construct(tag))->m_Value, 5);
    EXPECT_FALSE(holder->FindField("name")->HasAttribute(tag));

    TypeObject* type = holder->GetTypeObject();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type, holder->GetTypeObject()) << "one per class";
    EXPECT_EQ(type->GetClass(), TypeObject::StaticClass());
    // Goes back from the managed object to its class. Null and objects of another class, such as a
    // string, give null instead of a wrong cast.
    EXPECT_EQ(GetClassFromTypeObject(type), holder);
    EXPECT_EQ(GetClassFromTypeObject(nullptr), nullptr);
    EXPECT_EQ(GetClassFromTypeObject(String::New("x")), nullptr);
    // Asks for the type object again after a full collection; the way back to the class must still
    // work.
    TarnixTest::CollectFully();
    EXPECT_EQ(GetClassFromTypeObject(holder->GetTypeObject()), holder) << "kept alive by its class";
}

// Each combination of definition and arguments has one Class, so generic and array classes can be
// compared by pointer.
TEST(MetadataTests, GenericInstancesAndArrayClasses)
{
    Class* list = List<String*>::StaticClass();
    EXPECT_EQ(list->GetGenericDefinition(), GetListDefinition());
    ASSERT_EQ(list->GetGenericArguments().size(), 1u);
    EXPECT_EQ(list->GetGenericArguments()[0], String::StaticClass());
    // GetName gives the same text for each instance of List. Only the full name includes the
    // arguments.
    EXPECT_STREQ(list->GetName(), "List`1");
    EXPECT_STREQ(list->GetFullName(), "System.Collections.Generic.List`1<System.String>");
    // FindGenericInstance takes an array of arguments with its length; the address of this one
    // variable serves as an array of one.
    Class* argument = String::StaticClass();
    EXPECT_EQ(ClassFactory::FindGenericInstance(GetListDefinition(), &argument, 1), list);
    EXPECT_NE(List<Object*>::StaticClass(), list);
    EXPECT_STREQ(IntPointDictionary::StaticClass()->GetFullName(),
                 "System.Collections.Generic.Dictionary`2<System.Int32,Game.Point>");

    Class* points = ArrayOf<Game::Point>::StaticClass();
    EXPECT_EQ(points, ClassOf<Game::Point>()->GetArrayClass()) << "one array class per element class";
    EXPECT_STREQ(points->GetFullName(), "Game.Point[]");
    EXPECT_EQ(points->GetParent(), Array::StaticClass());
    EXPECT_EQ(points->GetElementClass(), ClassOf<Game::Point>());
    // An array class belongs to the image of its element class, here the game's image, although
    // its parent Array comes from mscorlib.
    EXPECT_EQ(points->GetImage(), Image::Find(Tarnix::kGameImageFileName));
    EXPECT_TRUE(ArrayOf<Object*>::StaticClass()->IsAssignableFrom(ArrayOf<String*>::StaticClass())) << "covariant";
    // Covariance holds for references only. An int32 array stores bare 4-byte values, which cannot
    // be read as object pointers.
    EXPECT_FALSE(ArrayOf<Object*>::StaticClass()->IsAssignableFrom(ArrayOf<int32_t>::StaticClass()));
    EXPECT_TRUE(Object::StaticClass()->IsAssignableFrom(ClassOf<Game::IKillable>()));
}
} // namespace

namespace
{
// Two classes whose final parents name each other take them after both exist.
class LinkedBase : public Object
{
    TARNIX_CLASS(LinkedBase, Object)
public:
    int32_t m_Value;
};
// In C++ it derives from LinkedBase, but its metadata parent becomes LinkedMiddle in the test
// below. LinkedMiddle adds no fields, so the layout still fits.
class LinkedKind : public LinkedBase
{
    TARNIX_CLASS(LinkedKind, LinkedBase)
};
class LinkedMiddle : public LinkedBase
{
    TARNIX_CLASS(LinkedMiddle, LinkedBase)
};
// m_More makes it larger than LinkedBase, so a class placed beneath it would need its own fields
// moved.
class LinkedWider : public LinkedBase
{
    TARNIX_CLASS(LinkedWider, LinkedBase)
public:
    int32_t m_More;
};
// Its sole role is to give LinkedMiddle a subclass, which makes moving LinkedMiddle impossible.
class LinkedChild : public LinkedMiddle
{
    TARNIX_CLASS(LinkedChild, LinkedMiddle)
};

// InsertParent puts a class between an existing class and its parent. It changes the metadata for
// the rest of the process, so the calls run once and their results are kept.
TEST(MetadataTests, AParentInsertedLaterJoinsTheClassTests)
{
    struct Outcome
    {
        bool inserted, wider, withSubclass, unrelated;
        std::vector<std::string> log;
    };
    // A repeat pass would find Kind already moved and the classes registered, and would get other
    // results.
    static const Outcome outcome = [] {
        TarnixTest::LogCapture log;
        Image* image = Image::Create("Linked.dll");
        ClassBuilder<LinkedBase>(image, "Linked", "Base").Field("value", &LinkedBase::m_Value);
        Class* kind = ClassBuilder<LinkedKind>(image, "Linked", "Kind");
        Class* middle = ClassBuilder<LinkedMiddle>(image, "Linked", "Middle");
        Class* wider = ClassBuilder<LinkedWider>(image, "Linked", "Wider").Field("more", &LinkedWider::m_More);
        ClassBuilder<LinkedChild>(image, "Linked", "Child");
        Outcome result{};
        // The two refusals come first, while Kind still has Base as its parent. Both must leave
        // the hierarchy as it was for the insertion that follows.
        result.wider = ClassFactory::InsertParent(kind, wider);
        result.withSubclass = ClassFactory::InsertParent(middle, kind);
        // Turns Kind, Base into Kind, Middle, Base.
        result.inserted = ClassFactory::InsertParent(kind, middle);
        // Holder has no place in this hierarchy, so putting it above Kind would cut Kind off from
        // Middle and Base.
        result.unrelated = ClassFactory::InsertParent(kind, Holder::StaticClass());
        result.log = log.Lines();
        return result;
    }();
    EXPECT_TRUE(outcome.inserted);
    EXPECT_FALSE(outcome.wider) << "a parent that adds fields would move the class's own";
    EXPECT_FALSE(outcome.withSubclass) << "Middle has a subclass";
    EXPECT_FALSE(outcome.unrelated);
    // One line for each refusal: wider, withSubclass and unrelated. The registrations and the
    // successful insertion add none.
    EXPECT_EQ(3u, outcome.log.size());

    // Read from the live classes in each pass, so this also shows that the new parent lasts.
    Class* kind = LinkedKind::StaticClass();
    EXPECT_EQ(LinkedMiddle::StaticClass(), kind->GetParent());
    EXPECT_TRUE(kind->HasParent(LinkedMiddle::StaticClass()));
    // Base is now two steps up and must still be reached, through Middle.
    EXPECT_TRUE(kind->HasParent(LinkedBase::StaticClass()));
    EXPECT_TRUE(LinkedMiddle::StaticClass()->IsAssignableFrom(kind));
    EXPECT_FALSE(kind->IsAssignableFrom(LinkedMiddle::StaticClass()));
    // The field is declared in Base, so the lookup has to pass through the inserted class.
    EXPECT_NE(nullptr, kind->FindField("value")) << "the inherited field is still found";
}
} // namespace
