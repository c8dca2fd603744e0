// Type lookup by assembly-qualified name, method and constructor lookup with binding flags,
// method infos and delegates bound to a method found by reflection.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/MethodInfo.h"
#include "Platform/Tarnix/Reflection.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tarnix;

namespace
{
// Filled by the bodies below in the order they run. It is shared by the whole file and never
// cleared on its own, so a test that compares it clears it first.
std::vector<std::string> s_Calls;

// Base of the small hierarchy the lookups search. Its four methods differ in access and parameter,
// so each can be refused for a different reason: the wrong type, the wrong access, or a
// by-reference parameter.
class Walker : public Object
{
    TARNIX_CLASS(Walker, Object)
public:
    void Step(int32_t count) { s_Calls.push_back("step " + std::to_string(count)); }
    void Hidden() {}
    void Turn(float angle) { s_Calls.push_back("turn " + std::to_string(angle)); }
    // The parameter is a reference, so a lookup for a plain Int32 passes over this method and a
    // StepAction cannot bind to it.
    void Carry(int32_t& load) { ++load; }
};

// Adds what a child class needs for the lookups: a private method of its own, a static method and
// a one-parameter constructor. Step, Turn and Carry are reached only through its parent.
class Runner : public Walker
{
    TARNIX_CLASS(Runner, Walker)
public:
    void Sprint(int32_t count) { s_Calls.push_back("sprint " + std::to_string(count)); }
    static void Shout(int32_t count) { s_Calls.push_back("shout " + std::to_string(count)); }
    // The body does nothing; the registration under ".ctor" with the special-name attributes is
    // what FindConstructor looks for.
    void Ctor(int32_t) {}
};

// Not nested in C++. It becomes a nested class of Walker through its registration alone.
class Leg : public Object
{
    TARNIX_CLASS(Leg, Object)
};

// void(Int32)
class StepAction : public MulticastDelegate
{
    TARNIX_CLASS(StepAction, MulticastDelegate)
public:
    // The argument array holds the address of each value, not the value itself, so count has to
    // stay alive until Invoke returns.
    void Call(int32_t count)
    {
        void* arguments[] = {&count};
        Invoke(arguments, nullptr);
    }
};

// The image is built on the first call and the same one is returned afterwards. Each test calls
// this before anything else, since the lookups and StaticClass results it checks depend on the
// classes being registered, whichever test runs first.
Image* ReflectionImage()
{
    static Image* const s_Image = [] {
        Image* image = Image::Create("ReflectionTests.dll");
        // Step and Carry keep the builder's default access, which the lookups below see as public.
        // Hidden is private and Turn is family, so both need the NonPublic flag.
        ClassBuilder<Walker>(image, "Tests.Reflect", "Walker")
            .Method("Step", &Walker::Step)
            .Method("Hidden", &Walker::Hidden, MethodAttributes::Private)
            .Method("Turn", &Walker::Turn, MethodAttributes::Family)
            .Method("Carry", &Walker::Carry);
        // Passing the enclosing class instead of an image and a namespace nests the new class,
        // which is then found as "Tests.Reflect.Walker+Leg". Walker therefore has to be registered
        // before it.
        ClassBuilder<Leg>(Walker::StaticClass(), "Leg");
        // Registered after Walker because a parent has to exist before its children.
        ClassBuilder<Runner>(image, "Tests.Reflect", "Runner")
            .Method("Sprint", &Runner::Sprint, MethodAttributes::Private)
            .Method("Shout", &Runner::Shout)
            .Method(".ctor", &Runner::Ctor, MethodAttributes::Public | MethodAttributes::SpecialName | MethodAttributes::RTSpecialName);
        ClassBuilder<StepAction>(image, "Tests.Reflect", "StepAction", TypeAttributes::Public | TypeAttributes::Sealed)
            .Method("Invoke", &StepAction::Call);
        return image;
    }();
    return s_Image;
}

const Class* Int32Class() { return ClassOf<int32_t>(); }

// Runs the call and turns its outcome into a string: the full class name of the managed exception,
// or an empty string when nothing was raised. A missing raise thus shows up as an ordinary
// mismatch in the caller's comparison. The call is a plain function pointer, so only lambdas
// without captures can be passed.
std::string RaisedBy(void (*call)(const Method*, Object*), const Method* method, Object* target)
{
    try
    {
        call(method, target);
    }
    catch (const ManagedException& e)
    {
        return e.GetException()->GetClass()->GetFullName();
    }
    return "";
}
} // namespace

TEST(ReflectionTests, TypesAreFoundByTheirQualifiedNameAndAnythingElseGivesNull)
{
    ReflectionImage();
    // Classes are compared by pointer, so a name has to lead to the registered class itself. The
    // array suffix belongs to the type name and comes before the comma, and the spaces around the
    // name in the Runner row are ignored.
    const struct
    {
        const char* name;
        Class* expected;
    } rows[] = {
        {"System.String", String::StaticClass()},
        {"System.String, mscorlib", String::StaticClass()},
        {"Tests.Reflect.Walker, ReflectionTests", Walker::StaticClass()},
        {"Tests.Reflect.Walker, ReflectionTests.dll", Walker::StaticClass()},
        {" Tests.Reflect.Runner , ReflectionTests, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null", Runner::StaticClass()},
        {"Tests.Reflect.Walker+Leg, ReflectionTests", Leg::StaticClass()},
        {"Tests.Reflect.Walker/Leg, ReflectionTests", Leg::StaticClass()},
        {"Tests.Reflect.Walker[], ReflectionTests", Walker::StaticClass()->GetArrayClass()},
        {"Tests.Reflect.Walker", nullptr}, // no assembly: the core library only
        {"Tests.Reflect.Walker, NoSuchAssembly", nullptr},
        {"Tests.Reflect.Walker, ", nullptr},
        {"Tests.Reflect.Missing, ReflectionTests", nullptr},
        {"Tests.Reflect.Walker+, ReflectionTests", nullptr},
        {"Tests.Reflect.Walker[][], ReflectionTests", nullptr},
        {"Tests.Reflect.Walker&, ReflectionTests", nullptr},
        {"", nullptr},
        {", ReflectionTests", nullptr},
        {"System.Collections.Generic.List`1[], mscorlib", nullptr},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, FindTypeByQualifiedName(row.name)) << row.name;
    EXPECT_EQ(nullptr, FindTypeByQualifiedName(nullptr));
}

TEST(ReflectionTests, MethodsAreFoundByNameExactParametersAndBindingFlagsUpTheParents)
{
    ReflectionImage();
    const Class* runner = Runner::StaticClass();
    const Class* int32 = Int32Class();
    const Class* single = ClassOf<float>();
    // Leaves out Static, which is why Shout is missing with these flags and found only in the row
    // that asks for Static.
    constexpr int32_t kInstanceAny = BindingFlags::Instance | BindingFlags::Public | BindingFlags::NonPublic;
    // Every row searches from Runner, and the last column names the class that must have declared
    // the match. Step, for example, comes from Walker when parents are searched, and from nowhere
    // once DeclaredOnly stops the search at Runner. Turn has family access, which counts as
    // NonPublic, so asking for Public alone misses it.
    const struct
    {
        const char* name;
        int32_t flags;
        const Class* parameter; // null: no parameters
        const Class* declaring;  // null: not found
    } rows[] = {
        {"Step", kInstanceAny, int32, Walker::StaticClass()},
        {"Step", kInstanceAny, single, nullptr},
        {"Step", kInstanceAny, nullptr, nullptr},
        {"Step", BindingFlags::Instance | BindingFlags::NonPublic, int32, nullptr},
        {"Step", kInstanceAny | BindingFlags::DeclaredOnly, int32, nullptr},
        {"Turn", kInstanceAny, single, Walker::StaticClass()},
        {"Turn", BindingFlags::Instance | BindingFlags::Public, single, nullptr},
        {"Hidden", kInstanceAny, nullptr, nullptr}, // a parent's private method
        {"Sprint", kInstanceAny, int32, Runner::StaticClass()},
        {"Shout", kInstanceAny, int32, nullptr},
        {"Shout", BindingFlags::Static | BindingFlags::Public, int32, Runner::StaticClass()},
        {"Carry", kInstanceAny, int32, nullptr}, // by reference
        {"step", kInstanceAny, int32, nullptr},
    };
    for (const auto& row : rows)
    {
        // For a row without a parameter the single element is null, but the count passed is 0, so
        // the lookup asks for a method that takes no parameters.
        const Class* parameters[] = {row.parameter};
        const Method* found = FindMethod(runner, row.name, row.flags, parameters, row.parameter ? 1 : 0);
        EXPECT_EQ(row.declaring, found ? found->GetClass() : nullptr) << row.name << " " << row.flags;
        if (found)
        {
            EXPECT_STREQ(row.name, found->GetName());
        }
    }
    // The same flags find Hidden when the search starts at the class that declares it, so the null
    // in the table comes from starting at the child. With a count of 0 the parameter array may be
    // null.
    EXPECT_NE(nullptr, FindMethod(Walker::StaticClass(), "Hidden", kInstanceAny, nullptr, 0));
    const Class* ctorParameters[] = {int32};
    EXPECT_NE(nullptr, FindConstructor(runner, ctorParameters, 1));
    // The only registered constructor takes an Int32, so asking for one without parameters finds
    // nothing.
    EXPECT_EQ(nullptr, FindConstructor(runner, nullptr, 0));
}

TEST(ReflectionTests, AMethodHasOneInfoThatNamesItsSignature)
{
    ReflectionImage();
    const Method* step = Walker::StaticClass()->FindOwnMethod("Step", 1);
    MethodInfo* info = step->GetMethodInfo();
    ASSERT_NE(nullptr, info);
    // The info is one object per method, so infos can be compared by pointer, and the method can
    // be read back from its info.
    EXPECT_EQ(info, step->GetMethodInfo());
    EXPECT_EQ(step, GetMethodFromInfo(info));
    EXPECT_EQ(nullptr, GetMethodFromInfo(nullptr));
    EXPECT_EQ("Step(System.Int32)", TarnixTest::ToUtf8(info->ToString()));
    // The method still answers with the same object after a full collection.
    TarnixTest::CollectFully();
    EXPECT_EQ(info, step->GetMethodInfo());
    EXPECT_EQ(MethodInfo::StaticClass(), info->GetClass());
}

TEST(ReflectionTests, DelegatesBindOnlyMethodsThatFitTheirInvoke)
{
    ReflectionImage();
    s_Calls.clear();
    Object* runner = Runner::StaticClass()->NewObject();
    Object* leg = Leg::StaticClass()->NewObject();
    const Method* step = Walker::StaticClass()->FindOwnMethod("Step", 1);
    const Method* sprint = Runner::StaticClass()->FindOwnMethod("Sprint", 1);
    const Method* shout = Runner::StaticClass()->FindOwnMethod("Shout", 1);
    const Method* turn = Walker::StaticClass()->FindOwnMethod("Turn", 1);
    const Method* carry = Walker::StaticClass()->FindOwnMethod("Carry", 1);

    // Step is declared by the parent, and a Runner is accepted as its target. Sprint is private
    // and binds all the same: the signature and target have to fit, not the access. Shout is
    // static and so takes a null target.
    static_cast<StepAction*>(CreateDelegate(StepAction::StaticClass(), runner, step))->Call(1);
    static_cast<StepAction*>(CreateDelegate(StepAction::StaticClass(), runner, sprint))->Call(2);
    static_cast<StepAction*>(CreateDelegate(StepAction::StaticClass(), nullptr, shout))->Call(3);
    EXPECT_EQ((std::vector<std::string>{"step 1", "sprint 2", "shout 3"}), s_Calls);

    // Each row breaks one condition against StepAction, whose Invoke takes a single Int32 by
    // value. Turn and Carry fail on their parameter, the next three on the target, and the last on
    // the missing method.
    const struct
    {
        const Method* method;
        Object* target;
        const char* raised;
    } rows[] = {
        {turn, runner, "System.ArgumentException"},   // another parameter type
        {carry, runner, "System.ArgumentException"},  // by reference
        {step, nullptr, "System.ArgumentException"},  // instance method without a target
        {step, leg, "System.ArgumentException"},      // a target of another class
        {shout, runner, "System.ArgumentException"},  // static method with a target
        {nullptr, runner, "System.ArgumentNullException"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.raised, RaisedBy([](const Method* method, Object* target) { CreateDelegate(StepAction::StaticClass(), target, method); },
                                       row.method, row.target))
            << (row.method ? row.method->GetName() : "null");
    // Here the method and target fit each other, but Walker is not a delegate class. That counts
    // as a misfit, while the null class in the next check has an exception type of its own.
    EXPECT_EQ("System.ArgumentException",
              RaisedBy([](const Method* method, Object* target) { CreateDelegate(Walker::StaticClass(), target, method); }, step, runner));
    EXPECT_EQ("System.ArgumentNullException",
              RaisedBy([](const Method* method, Object* target) { CreateDelegate(nullptr, target, method); }, step, runner));
}
