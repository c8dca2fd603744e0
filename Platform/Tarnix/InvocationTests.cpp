// Invocation by method record, conversion, exceptions and stack traces.
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/RuntimeTestTypes.h"
#include "Platform/Tarnix/ShadowStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace Tarnix;
using Game::Player;
using TarnixTest::ToUtf8;

// Names of methods with and without parameters are both looked up with -1, so the parameter count
// plays no part in the search. EXPECT_NE records a missing name but does not stop the test, and
// the null still goes back to the caller.
const Method* MethodOf(Class* klass, const char* name)
{
    const Method* method = klass->FindOwnMethod(name, -1);
    EXPECT_NE(method, nullptr) << name;
    return method;
}

// The object is made through its class record, so the cast is an unchecked promise that the record
// builds a Player.
Player* NewPlayer()
{
    return static_cast<Player*>(Player::StaticClass()->NewObject());
}

// A null exception and an exception without a message both read "(none)", so a failed comparison
// prints text and nothing is dereferenced through null.
std::string MessageOf(Exception* exception)
{
    return exception && exception->GetMessage() ? ToUtf8(exception->GetMessage()) : std::string("(none)");
}

// One call for each way of passing an argument. They all share one player and one exception slot.
TEST(InvocationTests, ArgumentsAndResultsCrossInTheRuntimeConvention)
{
    Player* player = NewPlayer();
    Exception* exception = nullptr;

    int32_t three = 3;
    void* hit[] = {&three};
    EXPECT_EQ(Invoke(MethodOf(Player::StaticClass(), "Hit"), player, hit, &exception), nullptr) << "void gives null";
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(player->m_Hits, 3);

    // A method without parameters needs no argument array, so null is passed. The box holds the 3
    // that Hit stored.
    Object* hits = Invoke(MethodOf(Player::StaticClass(), "GetHits"), player, nullptr, &exception);
    ASSERT_NE(hits, nullptr);
    EXPECT_EQ(hits->GetClass(), ClassOf<int32_t>()) << "value results come back boxed";
    EXPECT_EQ(UnboxAs<int32_t>(hits), 3);

    // The reference goes into the array without an address-of. Comparing pointers for the result
    // and the field shows that the same String object went through, with no box around it.
    String* name = String::New("Ada");
    void* rename[] = {name};
    EXPECT_EQ(Invoke(MethodOf(Player::StaticClass(), "Rename"), player, rename, &exception), name);
    EXPECT_EQ(player->m_Name, name);

    // Toggle answers in two ways: it flips the caller's variable from false to true and returns
    // the new state in a box.
    bool flag = false;
    void* toggle[] = {&flag};
    Object* toggled = Invoke(MethodOf(Player::StaticClass(), "Toggle"), player, toggle, &exception);
    EXPECT_TRUE(flag) << "a by-reference argument is written back";
    EXPECT_TRUE(UnboxAs<bool>(toggled));

    // Twice runs with a null target, which only a static method may have; GetHits with a null
    // target raises NullReferenceException in a later test. 20 comes back as 40.
    int32_t twenty = 20;
    void* twice[] = {&twenty};
    EXPECT_EQ(UnboxAs<int32_t>(Invoke(MethodOf(Player::StaticClass(), "Twice"), nullptr, twice, &exception)), 40);
}

// Both calls use the same box, so the second one sees what the first one changed.
TEST(InvocationTests, ValueTypeMethodsRunOnTheBoxedValue)
{
    Game::Vector2 start{1.0f, 2.0f};
    Object* box = Box(start);
    float step = 0.5f;
    void* move[] = {&step};
    Exception* exception = nullptr;
    Invoke(MethodOf(Game::Vector2::StaticClass(), "Move"), box, move, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_FLOAT_EQ(UnboxAs<Game::Vector2>(box).x, 1.5f);
    // Sum reads the moved value: 1.5 + 2.0 = 3.5. Had Move run on a copy, the box would still add
    // up to 3.0.
    EXPECT_FLOAT_EQ(UnboxAs<float>(Invoke(MethodOf(Game::Vector2::StaticClass(), "Sum"), box, nullptr, &exception)), 3.5f);
}

// The method records come from the base or interface class while the target is of another class,
// so the result shows whose body ran.
TEST(InvocationTests, OverridesAndBodilessMethodsDispatchOnTheTarget)
{
    Exception* exception = nullptr;
    Object* hero = Game::Hero::StaticClass()->NewObject();
    EXPECT_EQ(UnboxAs<int32_t>(Invoke(MethodOf(Player::StaticClass(), "Speak"), hero, nullptr, &exception)), 2);
    // Records are compared by address: the lookup has to return the very record that Hero owns,
    // not an equal description of it.
    EXPECT_EQ(GetVirtualMethod(Game::Hero::StaticClass(), MethodOf(Player::StaticClass(), "Speak")),
              MethodOf(Game::Hero::StaticClass(), "Speak"));
    // Player's Hit adds the argument, 0 + 1 = 1, even though the target is a Hero. Calling Hero's
    // own record then adds 100 to the same inherited field, which gives 101.
    int32_t one = 1;
    void* hit[] = {&one};
    Invoke(MethodOf(Player::StaticClass(), "Hit"), hero, hit, &exception);
    EXPECT_EQ(static_cast<Player*>(hero)->m_Hits, 1) << "a non-virtual method is hidden, not overridden";
    Invoke(MethodOf(Game::Hero::StaticClass(), "Hit"), hero, hit, &exception);
    EXPECT_EQ(static_cast<Player*>(hero)->m_Hits, 101);

    // Talk has no body in Speaker and therefore no invoker to call. Invoke must find Parrot's
    // method through the target's class; that one turns 4 into 40.
    const Method* talk = MethodOf(Game::Speaker::StaticClass(), "Talk");
    EXPECT_EQ(talk->GetInvoker(), nullptr);
    int32_t times = 4;
    void* arguments[] = {&times};
    Object* parrot = Game::Parrot::StaticClass()->NewObject();
    EXPECT_EQ(UnboxAs<int32_t>(Invoke(talk, parrot, arguments, &exception)), 40);
}

// The exception is left in the slot after the first call on purpose, because the second half needs
// a slot that is not null.
TEST(InvocationTests, RaisedExceptionLandsInTheSlotWithClassAndMessage)
{
    Player* player = NewPlayer();
    void* arguments[] = {String::New("boom")};
    Exception* exception = nullptr;
    EXPECT_EQ(Invoke(MethodOf(Player::StaticClass(), "Fail"), player, arguments, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), InvalidOperationException::StaticClass());
    EXPECT_EQ(MessageOf(exception), "boom");

    Invoke(MethodOf(Player::StaticClass(), "GetHits"), player, nullptr, &exception);
    EXPECT_EQ(exception, nullptr) << "the slot is cleared by the next call";
    // Fail left its method by an exception, not by a return, so the depth is back at zero only if
    // unwinding pops the frame too.
    EXPECT_EQ(ShadowStack::GetDepth(), 0) << "frames are popped on unwind";
}

// These exceptions come from checking the target or from a C++ allocation failure, not from a
// script exception raised in the method's body.
TEST(InvocationTests, FaultsOfTheCallItselfAreScriptExceptions)
{
    Player* player = NewPlayer();
    Exception* exception = nullptr;
    struct Case
    {
        const char* method;
        Object* target;
        Class* expected;
    };
    // The expected classes all differ, so an exception left by one row cannot satisfy the next.
    // The methods take no parameters, which is why the loop passes null for the arguments.
    const Case cases[] = {
        {"GetHits", nullptr, NullReferenceException::StaticClass()},
        {"GetHits", String::New("not a player"), ArgumentException::StaticClass()},
        {"Exhaust", player, OutOfMemoryException::StaticClass()},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Invoke(MethodOf(Player::StaticClass(), c.method), c.target, nullptr, &exception), nullptr);
        ASSERT_NE(exception, nullptr) << c.method;
        EXPECT_EQ(exception->GetClass(), c.expected) << c.method;
    }
    // The slot still holds the result of the last row, so the Exhaust row has to stay last. The
    // check is for the same object, not only the same class.
    EXPECT_EQ(exception, GetOutOfMemoryException()) << "std::bad_alloc becomes the shared OutOfMemoryException";
}

// As answers null when the raised object is not of the requested class, which lets a catch block
// choose by script class although C++ sees one type, ManagedException.
TEST(InvocationTests, WithoutSlotTheExceptionReachesAScriptCatchByClass)
{
    Player* player = NewPlayer();
    void* arguments[] = {String::New("thrown on")};
    // If Invoke returned normally, the catch block and its checks would be skipped without a
    // failure. The flag turns that case into one.
    bool caught = false;
    try
    {
        Invoke(MethodOf(Player::StaticClass(), "Fail"), player, arguments, nullptr);
    }
    catch (const ManagedException& raised)
    {
        EXPECT_EQ(raised.As<ArgumentException>(), nullptr);
        ASSERT_NE(raised.As<SystemException>(), nullptr) << "a base class catches it";
        EXPECT_EQ(MessageOf(raised.As<InvalidOperationException>()), "thrown on");
        caught = true;
    }
    EXPECT_TRUE(caught);
}

// Fail's line stands above that of its caller, CallFail. Every line ends in a newline, the last
// one too, and parameter types are written with their namespace.
TEST(InvocationTests, StackTraceListsTheInvokedMethodsInnermostFirst)
{
    Exception* exception = nullptr;
    Invoke(MethodOf(Player::StaticClass(), "CallFail"), NewPlayer(), nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    ASSERT_NE(exception->GetStackTrace(), nullptr);
    EXPECT_EQ(ToUtf8(exception->GetStackTrace()), "Game.Player:Fail (System.String)\nGame.Player:CallFail ()\n");
    // By now the frames of CallFail and Fail are popped. An exception created with no frame on the
    // stack has a null trace, not an empty string.
    EXPECT_EQ(Exception::Create(ArgumentException::StaticClass(), "outside")->GetStackTrace(), nullptr)
        << "no method is being invoked";
}

// Splits text whose lines all end in a newline; characters after the last newline would be
// dropped.
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    // The search result is stored in the condition itself. For "a\nb\n" the lines start at 0 and
    // 2; the search from 4 finds nothing and ends the loop, so no empty last line is added.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The recursion goes deeper than the shadow stack can record, then a short trace is taken to show
// that nothing of the overflow remains.
TEST(InvocationTests, ADeepStackTraceKeepsTheInnermostFramesAndSaysItIsCut)
{
    constexpr int32_t kDescents = 300; // 301 Descend frames and Fail: deeper than the record
    Exception* exception = nullptr;
    int32_t depth = kDescents;
    void* arguments[] = {&depth};
    Invoke(MethodOf(Player::StaticClass(), "Descend"), NewPlayer(), arguments, &exception);
    ASSERT_NE(exception, nullptr);
    ASSERT_NE(exception->GetStackTrace(), nullptr);
    std::vector<std::string> lines = LinesOf(ToUtf8(exception->GetStackTrace()));
    // The recorded frames fill kCapacity lines, and one more line tells how many were left out.
    ASSERT_EQ(lines.size(), static_cast<size_t>(ShadowStack::kCapacity + 1));
    EXPECT_EQ(lines[0], "Game.Player:Fail (System.String)") << "innermost first";
    // Fail takes the first recorded place, so kCapacity - 1 places remain for the innermost
    // Descend frames.
    for (int32_t i = 1; i < ShadowStack::kCapacity; ++i)
        ASSERT_EQ(lines[i], "Game.Player:Descend (System.Int32)") << i;
    // There are 302 frames in all: 301 of Descend and one of Fail. With a capacity of 100, for
    // example, the line would count 202. If kCapacity is ever raised to 302 or more, kDescents
    // must grow with it, or there is no cut to test.
    EXPECT_EQ(lines.back(), "(" + std::to_string(kDescents + 2 - ShadowStack::kCapacity) + " outer frames not recorded)");
    EXPECT_EQ(ShadowStack::GetDepth(), 0);

    Invoke(MethodOf(Player::StaticClass(), "CallFail"), NewPlayer(), nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(ToUtf8(exception->GetStackTrace()), "Game.Player:Fail (System.String)\nGame.Player:CallFail ()\n")
        << "a shallow trace after a deep one is whole again";
}

TEST(InvocationTests, ConversionWidensUnboxesAndBoxes)
{
    Player* player = NewPlayer();
    Exception* exception = nullptr;
    // Wraps one argument and its class into the arrays the call needs. The slot is captured by
    // reference, so the checks after a call see that call's outcome.
    auto call = [&](const char* name, void* argument, Class* argumentClass) {
        void* arguments[] = {argument};
        Class* classes[] = {argumentClass};
        return InvokeWithConversion(MethodOf(Player::StaticClass(), name), player, arguments, classes, 1, &exception);
    };

    // 7 becomes 7.0 and Scale doubles it. Passing the cell's address on unconverted would make a
    // Double parameter read eight bytes from a four-byte integer.
    int32_t seven = 7;
    EXPECT_DOUBLE_EQ(UnboxAs<double>(call("Scale", &seven, ClassOf<int32_t>())), 14.0) << "Int32 to Double";
    EXPECT_EQ(exception, nullptr);
    Game::Mode running = Game::Mode::Running;
    call("AddTotal", &running, ClassOf<Game::Mode>());
    EXPECT_EQ(player->m_Total, 1) << "an enum widens as its underlying Byte";
    // With a null class the pointer is taken as a reference to the box, not as the address of a
    // Mode.
    call("SetMode", Box(Game::Mode::Running), nullptr);
    EXPECT_EQ(player->m_Mode, Game::Mode::Running) << "unboxed";
    // This needs two steps: the Int32 5 is taken out of the box, then widened to the Single 5.0.
    call("SetSpeed", Box(int32_t{5}), nullptr);
    EXPECT_FLOAT_EQ(player->m_Speed, 5.0f) << "unboxed, then widened";
    // The player keeps the argument in m_Last, so it must be a real object; the bare address of
    // the local `seven` could not serve as one.
    call("Accept", &seven, ClassOf<int32_t>());
    ASSERT_NE(player->m_Last, nullptr);
    EXPECT_EQ(UnboxAs<int32_t>(player->m_Last), 7) << "boxed for an Object parameter";
    EXPECT_EQ(exception, nullptr);
    String* name = String::New("Ann");
    EXPECT_EQ(call("Rename", name, String::StaticClass()), name) << "a reference class names a reference";
    EXPECT_EQ(exception, nullptr);
    call("Accept", player, Player::StaticClass());
    EXPECT_EQ(player->m_Last, player) << "a reference for an Object parameter passes unboxed";
    EXPECT_EQ(exception, nullptr);

    // The value 1 would fit an Int32. It is refused all the same, because conversion goes by type
    // and not by value.
    int64_t wide = 1;
    struct Refused
    {
        const char* method;
        void* argument;
        Class* argumentClass;
    };
    const Refused refused[] = {
        {"SetMode", &seven, ClassOf<int32_t>()},        // Int32 does not narrow to Byte
        {"Hit", &wide, ClassOf<int64_t>()},             // nor Int64 to Int32
        {"Rename", player, nullptr},                    // a Player is no String
        {"Rename", player, Player::StaticClass()},      // nor when its class is named
        {"SetSpeed", nullptr, nullptr},                 // null for a value parameter
        {"SetSpeed", String::New("5"), nullptr},        // no unboxing from a string
    };
    for (const Refused& r : refused)
    {
        EXPECT_EQ(call(r.method, r.argument, r.argumentClass), nullptr);
        ASSERT_NE(exception, nullptr) << r.method;
        EXPECT_EQ(exception->GetClass(), ArgumentException::StaticClass()) << r.method;
    }
    // Null arrays are acceptable with a count of 0. The message is checked because failed
    // conversions raise the same class, and only the text tells the two apart.
    InvokeWithConversion(MethodOf(Player::StaticClass(), "Hit"), player, nullptr, nullptr, 0, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_NE(MessageOf(exception).find("parameter count"), std::string::npos);
}

// FromName finds the class by namespace and name; an unknown name gives null and a log entry, not
// an exception.
TEST(ExceptionTests, Factories)
{
    Exception* named = Exception::FromName("System", "IndexOutOfRangeException", "index 9");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->GetClass(), IndexOutOfRangeException::StaticClass());
    EXPECT_EQ(MessageOf(named), "index 9");
    {
        // The capture must exist before the call that logs, and the inner block ends it before the
        // remaining checks.
        TarnixTest::LogCapture log;
        EXPECT_EQ(Exception::FromName("System", "NoSuchException", "x"), nullptr);
        EXPECT_TRUE(log.Contains("System.NoSuchException"));
    }
    // The parameter name is stored in its own field and also added to the message on a second
    // line. A null name leaves that line out.
    ArgumentNullException* null = ArgumentNullException::New("target");
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(MessageOf(null), "Value cannot be null.\nParameter name: target");
    EXPECT_EQ(ToUtf8(null->m_ParamName), "target");
    EXPECT_EQ(MessageOf(ArgumentNullException::New(nullptr)), "Value cannot be null.");
}
} // namespace
