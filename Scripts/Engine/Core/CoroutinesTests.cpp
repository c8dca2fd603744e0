/*
 * Exercises the coroutine entry points with script classes registered only for these tests.
 * TwoSteps plays an enumerator whose end and failure the test controls through its fields, and
 * Target logs each method it is asked to run. Registration happens on the first RegisterOnce call,
 * and the tests that create these objects call it before anything else. Raised turns a script
 * exception into its class name, so one string comparison covers both the kind of error and its
 * absence. The last test needs no registration, as it looks only at the engine's own wait classes.
 */
#include "Scripts/Engine/Core/Coroutines.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using TrelmEngine::SetupCoroutine;

namespace
{
// Two elements, then the end; Boom throws from MoveNext.
class TwoSteps : public Tarnix::Object
{
    TARNIX_CLASS(TwoSteps, Tarnix::Object)
public:
    bool MoveNext()
    {
        // Throws before the countdown is touched, so a failing step leaves m_Left as it was.
        if (m_Boom)
            Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "step fails");
        // Compares first, then decrements: from 2 the calls return true, true, false and leave
        // m_Left at -1. Later calls stay false while the count goes further down.
        return m_Left-- > 0;
    }
    Tarnix::Object* GetCurrent() { return nullptr; }
    void Reset() {}
    int32_t m_Left;
    bool m_Boom;
};

// Records what InvokeMember reached.
class Target : public Tarnix::Object
{
    TARNIX_CLASS(Target, Tarnix::Object)
public:
    void Ping() { s_Calls.push_back("Ping"); }
    void Ping(int32_t value) { s_Calls.push_back("Ping " + std::to_string(value)); }
    void Hidden() { s_Calls.push_back("Hidden"); }
    static void Static() { s_Calls.push_back("Static"); }
    // Shared by all Target objects and kept between tests, so a test has to clear it before it
    // counts calls.
    static inline std::vector<std::string> s_Calls;
};

// Safe to call from each test in any order: the function-local static runs the lambda once per
// process, so the image and its classes are not created twice.
void RegisterOnce()
{
    static const bool s_Registered = [] {
        using namespace Tarnix;
        Image* image = Image::Create("EngineScriptsCoroutineTests.dll");
        ClassBuilder<TwoSteps>(image, "Game", "TwoSteps")
            .Field("m_Left", &TwoSteps::m_Left)
            .Field("m_Boom", &TwoSteps::m_Boom)
            .Interface<IEnumerator>()
            .Method("MoveNext", &TwoSteps::MoveNext)
            .Method("get_Current", &TwoSteps::GetCurrent)
            .Method("Reset", &TwoSteps::Reset);
        // Ping is overloaded, so a cast has to pick each member pointer. Hidden is registered as
        // private and Static as a static method, which lets the tests tell how InvokeMember treats
        // each kind.
        ClassBuilder<Target>(image, "Game", "Target")
            .Method("Ping", static_cast<void (Target::*)()>(&Target::Ping))
            .Method("Ping", static_cast<void (Target::*)(int32_t)>(&Target::Ping))
            .Method("Hidden", &Target::Hidden, MethodAttributes::Private)
            .Method("Static", &Target::Static);
        return true;
    }();
    (void)s_Registered;
}

// The script exception's class name, or "" when the call raised nothing.
std::string Raised(const std::function<void()>& call)
{
    Tarnix::Class* klass = ScriptingTest::RaisedClass(call);
    return klass != nullptr ? klass->GetName() : std::string();
}
} // namespace

TEST(CoroutinesTests, InvokeMoveNextWritesEachStepAndChecksTheAddressFirst)
{
    // m_Boom is not set below, so the first three steps count on a new object starting with it
    // false.
    RegisterOnce();
    auto* steps = static_cast<TwoSteps*>(TwoSteps::StaticClass()->NewObject());
    steps->m_Left = 2;
    // Neither 0 nor 1, so a call that fails to write the byte shows up.
    uint8_t moved = 7;
    SetupCoroutine::InvokeMoveNext(steps, &moved);
    EXPECT_EQ(1, moved);
    SetupCoroutine::InvokeMoveNext(steps, &moved);
    EXPECT_EQ(1, moved);
    SetupCoroutine::InvokeMoveNext(steps, &moved);
    EXPECT_EQ(0, moved);

    // Both arguments are bad here, and the ArgumentException shows that the result address is
    // tested before the enumerator. With a good address the null enumerator gives
    // NullReferenceException instead.
    EXPECT_EQ("ArgumentException", Raised([] { SetupCoroutine::InvokeMoveNext(nullptr, nullptr); }));
    EXPECT_EQ("NullReferenceException", Raised([&] { SetupCoroutine::InvokeMoveNext(nullptr, &moved); }));
    steps->m_Boom = true;
    moved = 7;
    EXPECT_EQ("InvalidOperationException", Raised([&] { SetupCoroutine::InvokeMoveNext(steps, &moved); }));
    // The byte is written only after MoveNext returns, so a throwing step leaves the 7 in place.
    EXPECT_EQ(7, moved);
}

TEST(CoroutinesTests, InvokeMemberCallsTheInstanceMethodThatFitsTheArgument)
{
    RegisterOnce();
    Target::s_Calls.clear();
    Tarnix::Object* target = Target::StaticClass()->NewObject();
    SetupCoroutine::InvokeMember(target, Tarnix::String::New("Ping"), nullptr);
    SetupCoroutine::InvokeMember(target, Tarnix::String::New("Ping"), Tarnix::Box(int32_t(4)));
    SetupCoroutine::InvokeMember(target, Tarnix::String::New("Hidden"), nullptr);
    EXPECT_EQ((std::vector<std::string>{ "Ping", "Ping 4", "Hidden" }), Target::s_Calls);

    // A static method does not match even though its name and empty parameter list do, and Hidden
    // does not match once an argument is supplied.
    EXPECT_EQ("MissingMethodException", Raised([&] { SetupCoroutine::InvokeMember(target, Tarnix::String::New("Static"), nullptr); }));
    EXPECT_EQ("MissingMethodException", Raised([&] { SetupCoroutine::InvokeMember(target, Tarnix::String::New("Hidden"), Tarnix::Box(1)); }));
    EXPECT_EQ("NullReferenceException", Raised([] { SetupCoroutine::InvokeMember(nullptr, Tarnix::String::New("Ping"), nullptr); }));
    // Same list as before the three failing calls, so none of them ran a method on its way to the
    // exception.
    EXPECT_EQ((std::vector<std::string>{ "Ping", "Ping 4", "Hidden" }), Target::s_Calls);
}

TEST(CoroutinesTests, WaitForSecondsKeepsItsTimeAsItsFirstFieldUnchecked)
{
    TrelmEngine::WaitForSeconds* nan = TrelmEngine::WaitForSeconds::New(std::nanf(""));
    // NaN is unequal to itself, so an equality check could not confirm it.
    EXPECT_TRUE(std::isnan(nan->m_Seconds));
    EXPECT_EQ(-1.0f, TrelmEngine::WaitForSeconds::New(-1.0f)->m_Seconds);
    const auto& fields = TrelmEngine::WaitForSeconds::StaticClass()->GetFields();
    ASSERT_FALSE(fields.empty());
    // Pins the position of the first field, so adding a field ahead of m_Seconds or moving it
    // breaks this check.
    EXPECT_EQ(16, fields[0]->GetOffset());
    EXPECT_EQ(TrelmEngine::YieldInstruction::StaticClass(), TrelmEngine::WaitForFixedUpdate::StaticClass()->GetParent());
    EXPECT_EQ(TrelmEngine::YieldInstruction::StaticClass(), TrelmEngine::WaitForEndOfFrame::StaticClass()->GetParent());
}
