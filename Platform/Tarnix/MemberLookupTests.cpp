// Lookups by name alone (methods, properties, fields), boxed reads and writes, and boxed calls
// with by-reference arguments: what callbacks and values stored by name in data resolve through.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Field.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Reflection.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Tarnix;

namespace MemberLookupTest
{
std::vector<std::string> s_Calls;

// A value type of three floats, used as a boxed field value and as a by-reference argument. The
// comparison is exact, which suits values that are only copied.
struct Triple
{
    TARNIX_VALUE_TYPE(Triple)
    float x;
    float y;
    float z;
    bool operator==(const Triple& other) const { return x == other.x && y == other.y && z == other.z; }
};

// The field is registered as "speed", the same name its accessors give the property. The accessors
// scale by ten, so a test can tell which route was taken: a stored 4 reads as 40 through the
// property and as 4 through the field.
class Base : public Object
{
    TARNIX_CLASS(Base, Object)
public:
    void Secret() { s_Calls.push_back("base secret"); }
    void Shared() { s_Calls.push_back("base shared"); }
    // Two overloads under one name make a lookup by name alone ambiguous.
    void Twice(int32_t) {}
    void Twice(float) {}
    int32_t GetSpeed() { return speedField * 10; }
    void SetSpeed(int32_t value) { speedField = value / 10; }

    int32_t speedField;
};

// Redeclares Shared to hide the parent's, and pairs a private count field with a public getter of
// the same name but no setter.
class Derived : public Base
{
    TARNIX_CLASS(Derived, Base)
public:
    void Shared() { s_Calls.push_back("derived shared"); }
    static void Loud() { s_Calls.push_back("loud"); }
    // Takes one plain argument, one value type by reference and one reference by reference. The
    // label is replaced by a new string, so a boxed call has to hand back a different object, not
    // just changed contents.
    void Scale(float factor, Triple& point, String*& label)
    {
        point.x *= factor;
        label = String::New(("scaled " + TarnixTest::ToUtf8(label)).c_str());
    }
    void Fail() { RaiseNew(InvalidOperationException::StaticClass(), "inside"); }
    float Half(int32_t value) { return value * 0.5f; }
    int32_t GetCount() { return count; }
    static String* GetTitle() { return s_Title; }
    // The static slot holds a managed reference, so the write goes through the collector instead
    // of a plain assignment.
    static void SetTitle(String* title) { Collector::StoreReference(&s_Title, title); }

    int32_t count;
    float ratio;
    bool flag;
    String* text;
    Triple where;
    static inline String* s_Title = nullptr;
};

Image* LookupImage()
{
    // A function-local static registers the classes once, on the first call. Each test calls this
    // before using them, so the tests can run alone or in any order.
    static Image* const s_Image = [] {
        Image* image = Image::Create("MemberLookupTests.dll");
        // Fields are registered in declaration order and without gaps, because VerifyClass expects
        // each one to start where the previous ended, after alignment: y lies 4 bytes after x, and
        // z 8.
        ClassBuilder<Triple>(image, "Tests.Lookup", "Triple", TypeAttributes::Public | TypeAttributes::SequentialLayout)
            .Field("x", &Triple::x)
            .Field("y", &Triple::y)
            .Field("z", &Triple::z);
        ClassBuilder<Base>(image, "Tests.Lookup", "Base")
            .Field("speed", &Base::speedField)
            .Method("Secret", &Base::Secret, MethodAttributes::Private)
            .Method("Shared", &Base::Shared)
            .Method("Twice", static_cast<void (Base::*)(int32_t)>(&Base::Twice))
            .Method("Twice", static_cast<void (Base::*)(float)>(&Base::Twice))
            .Method("get_speed", &Base::GetSpeed, MethodAttributes::Public | MethodAttributes::SpecialName)
            .Method("set_speed", &Base::SetSpeed, MethodAttributes::Public | MethodAttributes::SpecialName);
        ClassBuilder<Derived>(image, "Tests.Lookup", "Derived")
            .Field("count", &Derived::count, FieldAttributes::Private)
            .Field("ratio", &Derived::ratio)
            .Field("flag", &Derived::flag)
            .Field("text", &Derived::text)
            .Field("where", &Derived::where)
            .StaticField("title", &Derived::s_Title)
            .Method("Shared", &Derived::Shared, MethodAttributes::Family)
            .Method("Loud", &Derived::Loud)
            .Method("Scale", &Derived::Scale)
            .Method("Fail", &Derived::Fail)
            .Method("Half", &Derived::Half)
            .Method("get_count", &Derived::GetCount, MethodAttributes::Public | MethodAttributes::SpecialName)
            .Method("get_title", &Derived::GetTitle, MethodAttributes::Public | MethodAttributes::SpecialName)
            .Method("set_title", &Derived::SetTitle, MethodAttributes::Public | MethodAttributes::SpecialName);
        return image;
    }();
    return s_Image;
}

using TarnixTest::RaisedClassName;

// The first class from Derived upward that has the name decides the result, and the walk doesn't
// go on past an ambiguous match. Names are case-sensitive, and constructors and static methods are
// not found.
TEST(MemberLookupTests, MethodsAreFoundInTheFirstClassThatDeclaresTheNameOnce)
{
    LookupImage();
    Class* derived = Derived::StaticClass();
    const struct
    {
        const char* name;
        const Class* declaring; // null: not found
    } rows[] = {
        {"Shared", Derived::StaticClass()}, // the class's own, not public, before the parent's
        {"Secret", Base::StaticClass()},    // a parent's private method once the walk reaches it
        {"Twice", nullptr},                 // declared twice in the first class that has it
        {"Loud", nullptr},                  // static
        {"Scale", Derived::StaticClass()},
        {"get_speed", Base::StaticClass()},
        {".ctor", nullptr},
        {"shared", nullptr},
        {"Missing", nullptr},
    };
    for (const auto& row : rows)
    {
        const Method* found = FindMethodByName(derived, row.name);
        // One comparison covers both kinds of row, as a missing method counts as a null class. The
        // name is printed because all rows share this check.
        EXPECT_EQ(row.declaring, found ? found->GetClass() : nullptr) << row.name;
    }
    EXPECT_EQ(nullptr, FindMethodByName(nullptr, "Shared"));
    EXPECT_EQ(nullptr, FindMethodByName(derived, nullptr));

    // By-reference is a flag on the parameter's type reference; its class stays Triple, not some
    // separate reference class.
    const Method* scale = FindMethodByName(derived, "Scale");
    ASSERT_EQ(3, scale->GetParameterCount());
    EXPECT_FALSE(scale->GetParameterType(0)->byRef);
    EXPECT_TRUE(scale->GetParameterType(1)->byRef);
    EXPECT_EQ(Triple::StaticClass(), scale->GetParameterType(1)->klass);
    EXPECT_EQ(0, scale->GetReturnType()->klass->GetValueSize()); // void
    EXPECT_EQ(ClassOf<float>(), FindMethodByName(derived, "Half")->GetReturnType()->klass);
}

TEST(MemberLookupTests, PropertiesComeBeforeFieldsAndBothArePublicInstanceOrStatic)
{
    LookupImage();
    Class* derived = Derived::StaticClass();
    Property speed = FindProperty(derived, "speed");
    ASSERT_TRUE(speed);
    EXPECT_NE(nullptr, speed.setter);
    EXPECT_FALSE(speed.IsStatic());
    EXPECT_EQ(ClassOf<int32_t>(), speed.GetType()->klass);
    // Only a getter is registered, so the property exists but is read-only. The private field of
    // the same name doesn't hide it.
    Property count = FindProperty(derived, "count");
    ASSERT_TRUE(count);
    EXPECT_EQ(nullptr, count.setter);
    EXPECT_TRUE(FindProperty(derived, "title").IsStatic());
    // A field alone doesn't make a property; without accessors the name is found only by the field
    // lookup.
    EXPECT_FALSE(FindProperty(derived, "ratio"));
    EXPECT_FALSE(FindProperty(derived, ""));
    EXPECT_FALSE(FindProperty(derived, nullptr));

    EXPECT_EQ(nullptr, FindPublicField(derived, "count")); // private
    EXPECT_NE(nullptr, FindPublicField(derived, "speed")); // the parent's
    EXPECT_NE(nullptr, FindPublicField(derived, "title"));
    EXPECT_EQ(nullptr, FindPublicField(derived, "Ratio"));

    // A property of the same name as a field reads through its accessor.
    auto* object = static_cast<Derived*>(derived->NewObject());
    object->speedField = 4;
    EXPECT_EQ(40, UnboxAs<int32_t>(GetValueBoxed(speed, object)));
    EXPECT_EQ(4, UnboxAs<int32_t>(GetValueBoxed(FindPublicField(derived, "speed"), object)));
    // The setter divides by ten, so 70 is stored as 7, which shows that the write went through it
    // and not straight to the field.
    SetValueBoxed(speed, object, Box<int32_t>(70));
    EXPECT_EQ(7, object->speedField);
    // A property without a setter refuses the write with an exception rather than ignoring it.
    EXPECT_EQ("System.ArgumentException", RaisedClassName([&] { SetValueBoxed(count, object, Box<int32_t>(1)); }));
}

TEST(MemberLookupTests, BoxedReadsAndWritesRoundTripAndRefuseWhatDoesNotFit)
{
    LookupImage();
    Class* derived = Derived::StaticClass();
    auto* object = static_cast<Derived*>(derived->NewObject());
    const Triple where{1.0f, -2.0f, 3.5f};
    // Each value pairs with the name at the same index below and has exactly that field's type:
    // two numbers, a flag, a reference and a whole structure.
    Object* values[] = {Box<int32_t>(-9), Box<float>(0.25f), Box<bool>(true), String::New("words"), Box(where)};
    const char* names[] = {"speed", "ratio", "flag", "text", "where"};
    for (int32_t i = 0; i < 5; ++i)
    {
        const Field* field = FindPublicField(derived, names[i]);
        ASSERT_NE(nullptr, field) << names[i];
        SetValueBoxed(field, object, values[i]);
        Object* read = GetValueBoxed(field, object);
        ASSERT_NE(nullptr, read) << names[i];
        // Compared with Equals because a value type may come back in another box with the same
        // contents.
        EXPECT_TRUE(read->Equals(values[i])) << names[i];
    }
    // Read through the C++ members, so a write and a read that agreed on a wrong offset would
    // still be noticed.
    EXPECT_EQ(-9, object->speedField);
    EXPECT_EQ(where, object->where);
    TarnixTest::CollectFully();
    EXPECT_EQ("words", TarnixTest::ToUtf8(object->text));

    const Field* ratio = FindPublicField(derived, "ratio");
    // Null written to a value field stores its default, here 0. Null is no error, but a boxed
    // value of the wrong class is: a string is not parsed into a number.
    SetValueBoxed(ratio, object, nullptr);
    EXPECT_EQ(0.0f, object->ratio);
    EXPECT_EQ("System.ArgumentException", RaisedClassName([&] { SetValueBoxed(ratio, object, String::New("1")); }));
    EXPECT_EQ("System.ArgumentException", RaisedClassName([&] { SetValueBoxed(FindPublicField(derived, "text"), object, Box<int32_t>(1)); }));
    // An instance field needs a target of the declaring class. A plain Base object is refused
    // because ratio is declared in Derived, so Base has no such member.
    EXPECT_EQ("System.NullReferenceException", RaisedClassName([&] { GetValueBoxed(ratio, nullptr); }));
    EXPECT_EQ("System.ArgumentException", RaisedClassName([&] { GetValueBoxed(ratio, Base::StaticClass()->NewObject()); }));

    // Static members need no target.
    SetValueBoxed(FindProperty(derived, "title"), nullptr, String::New("Chief"));
    // Written through the property and read through the field, which shows that both names lead to
    // the same static slot.
    EXPECT_EQ("Chief", TarnixTest::ToUtf8(static_cast<String*>(GetValueBoxed(FindPublicField(derived, "title"), nullptr))));
}

TEST(MemberLookupTests, BoxedCallsCopyByReferenceArgumentsBackAndWrapWhatTheMethodRaises)
{
    LookupImage();
    s_Calls.clear();
    Class* derived = Derived::StaticClass();
    Object* object = derived->NewObject();
    // One slot per parameter, in order. The same array carries the by-reference results back, so
    // the checks below read from it after the call.
    auto* arguments = ArrayOf<Object*>::New(3);
    Collector::StoreReference(&arguments->Data()[0], Box<int32_t>(2)); // widened to float
    Collector::StoreReference(&arguments->Data()[1], Box(Triple{1.5f, 0.0f, 0.0f}));
    Collector::StoreReference(&arguments->Data()[2], String::New("it"));
    // A method returning void gives null.
    EXPECT_EQ(nullptr, InvokeBoxed(FindMethodByName(derived, "Scale"), object, arguments));
    // 1.5 * 2 = 3, found in the array's box after the call.
    EXPECT_EQ(3.0f, UnboxAs<Triple>(arguments->Data()[1]).x);
    EXPECT_EQ("scaled it", TarnixTest::ToUtf8(static_cast<String*>(arguments->Data()[2])));

    // Nulls: a value parameter's default, a fresh box for a by-reference value.
    Collector::StoreReference(&arguments->Data()[0], nullptr);
    Collector::StoreReference(&arguments->Data()[1], nullptr);
    // The factor becomes 0 and the point starts as a default Triple. The label slot still holds
    // the string from the first call.
    InvokeBoxed(FindMethodByName(derived, "Scale"), object, arguments);
    ASSERT_NE(nullptr, arguments->Data()[1]);
    EXPECT_EQ(Triple::StaticClass(), arguments->Data()[1]->GetClass());

    // An integer 3 goes in and a boxed float 3 * 0.5 = 1.5 comes out. The array is built in place
    // by a lambda called at once.
    EXPECT_EQ(1.5f, UnboxAs<float>(InvokeBoxed(FindMethodByName(derived, "Half"), object, [] {
        auto* one = ArrayOf<Object*>::New(1);
        Collector::StoreReference(one->Data(), Box<int32_t>(3));
        return one;
    }())));

    // Widening covers numbers only, so a string for the float parameter is refused, as is a null
    // array for a method with three parameters. These errors arise before the method runs and
    // arrive unwrapped.
    Collector::StoreReference(&arguments->Data()[0], String::New("two"));
    EXPECT_EQ("System.ArgumentException", RaisedClassName([&] { InvokeBoxed(FindMethodByName(derived, "Scale"), object, arguments); }));
    EXPECT_EQ("System.ArgumentException", RaisedClassName([&] { InvokeBoxed(FindMethodByName(derived, "Scale"), object, nullptr); }));
    // Fail takes no parameters, so the null array is fine here and the missing target is what
    // raises.
    EXPECT_EQ("System.NullReferenceException", RaisedClassName([&] { InvokeBoxed(FindMethodByName(derived, "Fail"), nullptr, nullptr); }));
    // Caught by hand because the inner exception has to be examined too, not just the class name.
    try
    {
        InvokeBoxed(FindMethodByName(derived, "Fail"), object, nullptr);
        // Without this the test would pass if the call returned normally.
        ADD_FAILURE() << "no raise";
    }
    catch (const ManagedException& e)
    {
        // What the method body raises arrives inside a TargetInvocationException, with the
        // original exception, its class and message intact, as the inner one.
        ASSERT_NE(nullptr, e.As<TargetInvocationException>());
        Exception* inner = e.GetException()->m_InnerException;
        ASSERT_NE(nullptr, inner);
        EXPECT_EQ(InvalidOperationException::StaticClass(), inner->GetClass());
        EXPECT_EQ("inside", TarnixTest::ToUtf8(inner->GetMessage()));
    }
}
} // namespace MemberLookupTest
