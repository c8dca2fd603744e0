// Generic instances made at run time over one shared C++ body: layout, members with their types
// substituted, parents, their class recorded in each object, and the cases without a body.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Field.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/Runtime.h"
#include "Platform/Tarnix/SharedGenerics.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <gtest/gtest.h>

using namespace Tarnix;

namespace
{
// A function-local static, so the image is created once, on first use, and shared by all tests
// here.
Image* SharedImage()
{
    static Image* const s_Image = Image::Create("SharedGenericsTests.dll");
    return s_Image;
}

// The definition must be the same object on each call, because instances are looked up and
// compared by their definition.
Class* HolderDefinition()
{
    static Class* const s_Definition = ClassFactory::CreateGenericDefinition(SharedImage(), "Tests.Shared", "Holder`1", 1, TypeAttributes::Public);
    return s_Definition;
}

Class* PairDefinition()
{
    static Class* const s_Definition = ClassFactory::CreateGenericDefinition(SharedImage(), "Tests.Shared", "Pair`2", 2, TypeAttributes::Public);
    return s_Definition;
}

template<class T>
class GenericHolder : public Object
{
public:
    using TarnixSelf = GenericHolder;
    using TarnixBase = Object;
    // Registration happens on the first call only. A test that relies on a shared body must
    // therefore call StaticClass() on it before asking Make for an instance.
    static Class* StaticClass()
    {
        static Class* const s_Class = ClassBuilder<GenericHolder>(HolderDefinition(), {ClassOf<T>()})
                                          .ClassField(&GenericHolder::m_Class)
                                          .Field("value", &GenericHolder::m_Value)
                                          .Field("values", &GenericHolder::m_Values)
                                          .Method("Set", &GenericHolder::Set)
                                          .Method("Get", &GenericHolder::Get)
                                          .Get();
        return s_Class;
    }
    // Answers from the object, not from the C++ type: Holder<String> and Holder<Object> made at
    // run time share one vtable, and only this field tells them apart.
    Class* GetClass() const override { return m_Class; }
    void Set(T value) { m_Value = value; }
    T Get() { return m_Value; }

    Class* m_Class;
    T m_Value;
    ArrayOf<T>* m_Values;
};

// Pair<A, B> : GenericHolder<B>, its parent over its second argument.
template<class A, class B>
class Pair : public GenericHolder<B>
{
public:
    using TarnixSelf = Pair;
    using TarnixBase = GenericHolder<B>;
    // No ClassField here: m_Class and the GetClass override are inherited from GenericHolder<B>,
    // so a Pair reports its own class through the same field.
    static Class* StaticClass()
    {
        static Class* const s_Class = ClassBuilder<Pair>(PairDefinition(), {ClassOf<A>(), ClassOf<B>()})
                                          .Field("first", &Pair::m_First)
                                          .Method("SetFirst", &Pair::SetFirst)
                                          .Get();
        return s_Class;
    }
    void SetFirst(A first) { m_First = first; }
    A m_First;
};

enum class Phase : int32_t
{
    Idle = 0,
    // Nonzero, so a value that survives Set and Get can't be mistaken for zeroed storage.
    Running = 7,
};
TARNIX_ENUM(Phase)

enum class Small : uint8_t
{
    One = 1,
};
TARNIX_ENUM(Small)

void RegisterEnums()
{
    // The lambda runs once, when the static is initialised, so several tests can call
    // RegisterEnums without registering the enumerations twice.
    static const bool s_Registered = [] {
        ClassBuilder<Phase>(SharedImage(), "Tests.Shared", "Phase");
        ClassBuilder<Small>(SharedImage(), "Tests.Shared", "Small");
        return true;
    }();
    (void)s_Registered;
}

using SharedHolder = GenericHolder<Canon<0>*>;
using SharedPair = Pair<Canon<0>*, Canon<1>*>;

// The list's backing array lives until the full call expression ends, so the pointer stays valid
// throughout MakeGenericInstance.
Class* Make(Class* definition, std::initializer_list<Class*> arguments)
{
    return MakeGenericInstance(definition, arguments.begin(), static_cast<int32_t>(arguments.size()));
}
} // namespace

TEST(SharedGenericsTests, AnInstanceOverAReferenceClassRunsTheSharedBodyWithItsOwnTypes)
{
    // Registers the body over Canon<0>*; without it the request for String below would have
    // nothing to run on.
    Class* shared = SharedHolder::StaticClass();
    Class* strings = Make(HolderDefinition(), {String::StaticClass()});
    ASSERT_NE(nullptr, strings);
    EXPECT_NE(shared, strings);
    // Asking again must give the same class, since types are compared by pointer.
    EXPECT_EQ(strings, Make(HolderDefinition(), {String::StaticClass()}));
    EXPECT_STREQ("Tests.Shared.Holder`1<System.String>", strings->GetFullName());
    EXPECT_EQ(HolderDefinition(), strings->GetGenericDefinition());
    ASSERT_EQ(1u, strings->GetGenericArguments().size());
    EXPECT_EQ(String::StaticClass(), strings->GetGenericArguments()[0]);
    EXPECT_EQ(String::StaticClass(), strings->FindField("value")->GetType()->klass);
    // The field is declared as an array of the placeholder, so this exercises the array branch of
    // the substitution.
    EXPECT_EQ(String::StaticClass()->GetArrayClass(), strings->FindField("values")->GetType()->klass);
    const Method* set = strings->FindOwnMethod("Set", 1);
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(String::StaticClass(), set->GetParameterType(0)->klass);
    EXPECT_EQ(String::StaticClass(), strings->FindOwnMethod("Get", 0)->GetReturnType()->klass);
    // An equal invoker shows that the code is shared, although the parameter types differ.
    EXPECT_EQ(shared->FindOwnMethod("Set", 1)->GetInvoker(), set->GetInvoker());
    EXPECT_TRUE(VerifyClass(strings));

    Object* holder = strings->NewObject();
    ASSERT_NE(nullptr, holder);
    EXPECT_EQ(strings, holder->GetClass());
    // The placeholder instance still reports itself, so making Holder<String> has not altered the
    // body it came from.
    EXPECT_EQ(shared, shared->NewObject()->GetClass());
    String* text = String::New("kept");
    // A reference argument is passed as the object pointer itself, unlike the enumeration value in
    // the last test, which is passed by address.
    void* arguments[] = {text};
    Invoke(set, holder, arguments, nullptr);
    EXPECT_EQ(text, Invoke(strings->FindOwnMethod("Get", 0), holder, nullptr, nullptr));
}

TEST(SharedGenericsTests, ParentsAndMemberTypesFollowTheArgumentsByPosition)
{
    SharedPair::StaticClass();
    Class* walker = Make(PairDefinition(), {ClassOf<Object>(), String::StaticClass()});
    ASSERT_NE(nullptr, walker);
    // Pair's parent is written over its second argument, so (Object, String) must yield
    // Holder<String> and not Holder<Object>, and it must be the very instance a direct request
    // returns.
    EXPECT_EQ(Make(HolderDefinition(), {String::StaticClass()}), walker->GetParent());
    EXPECT_EQ(ClassOf<Object>(), walker->FindField("first")->GetType()->klass);
    // Declared by the parent, so its type follows argument 1, while "first" above follows argument
    // 0.
    EXPECT_EQ(String::StaticClass(), walker->FindField("value")->GetType()->klass);
    EXPECT_EQ(ClassOf<Object>(), walker->FindOwnMethod("SetFirst", 1)->GetParameterType(0)->klass);
    Object* pair = walker->NewObject();
    EXPECT_EQ(walker, pair->GetClass());
    EXPECT_TRUE(pair->GetClass()->HasParent(walker->GetParent()));
    EXPECT_TRUE(VerifyClass(walker));
}

TEST(SharedGenericsTests, ValueArgumentsUseTheirOwnRegisteredBodyAndOtherwiseThereIsNone)
{
    // With the reference body registered, the refusal of double below shows that it does not serve
    // value types, not merely that no body exists.
    SharedHolder::StaticClass();
    Class* ints = GenericHolder<int32_t>::StaticClass();
    // An exact registered instance is returned directly, with no shared copy made of it.
    EXPECT_EQ(ints, Make(HolderDefinition(), {ClassOf<int32_t>()}));
    EXPECT_EQ(ints, ints->NewObject()->GetClass());
    TarnixTest::LogCapture log;
    // Five refusals, each logging one line: a value type without a body, two arguments for an
    // arity of one, a class that is no generic definition, a null argument, and an open definition
    // as argument.
    EXPECT_EQ(nullptr, Make(HolderDefinition(), {ClassOf<double>()}));
    EXPECT_EQ(nullptr, Make(HolderDefinition(), {String::StaticClass(), String::StaticClass()}));
    EXPECT_EQ(nullptr, Make(String::StaticClass(), {String::StaticClass()}));
    EXPECT_EQ(nullptr, Make(HolderDefinition(), {nullptr}));
    EXPECT_EQ(nullptr, Make(HolderDefinition(), {HolderDefinition()}));
    EXPECT_EQ(5u, log.Lines().size());
    // Starts at -1, so the 2 checked below must have been written by IsCanonClass.
    int32_t position = -1;
    EXPECT_TRUE(IsCanonClass(Canon<2>::StaticClass(), &position));
    EXPECT_EQ(2, position);
    EXPECT_FALSE(IsCanonClass(String::StaticClass()));
    // The placeholder classes are abstract, so creating an object of one gives null.
    EXPECT_EQ(nullptr, Canon<0>::StaticClass()->NewObject());
}

// Every enumeration of a 32-bit underlying type runs the body over EnumCanon<N>.
TEST(SharedGenericsTests, EnumerationsOfThirtyTwoBitsShareTheEnumerationBody)
{
    RegisterEnums();
    // Registers the enumeration body. A body over Canon<0>* would not do, because it accepts only
    // arguments that are not value types.
    Class* shared = GenericHolder<EnumCanon<0>>::StaticClass();
    // Phase is built on int32_t, so it passes the 32-bit check and is matched to the placeholder
    // at position 0.
    Class* phases = Make(HolderDefinition(), {ClassOf<Phase>()});
    ASSERT_NE(nullptr, phases);
    EXPECT_NE(shared, phases);
    EXPECT_STREQ("Tests.Shared.Holder`1<Tests.Shared.Phase>", phases->GetFullName());
    EXPECT_EQ(ClassOf<Phase>(), phases->FindField("value")->GetType()->klass);
    EXPECT_EQ(shared->FindOwnMethod("Set", 1)->GetInvoker(), phases->FindOwnMethod("Set", 1)->GetInvoker());
    EXPECT_TRUE(VerifyClass(phases));
    Object* holder = phases->NewObject();
    EXPECT_EQ(phases, holder->GetClass());
    // A value argument is passed by address, so it needs a named variable that outlives the call.
    Phase running = Phase::Running;
    void* arguments[] = {&running};
    Invoke(phases->FindOwnMethod("Set", 1), holder, arguments, nullptr);
    Object* boxed = Invoke(phases->FindOwnMethod("Get", 0), holder, nullptr, nullptr);
    ASSERT_NE(nullptr, boxed);
    // The boxed payload is read as the underlying int32_t, where Running is 7.
    EXPECT_EQ(7, *static_cast<int32_t*>(Unbox(boxed)));
    TarnixTest::LogCapture log;
    // Small is built on uint8_t, so the enumeration placeholder turns it down, and no instance
    // over Small itself is registered.
    EXPECT_EQ(nullptr, Make(HolderDefinition(), {ClassOf<Small>()})); // 8 bits: no body
}
