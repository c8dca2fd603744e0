// Registration of the runtime test classes and internal calls.
#include "Platform/Tarnix/RuntimeTestTypes.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Domain.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/InternalCalls.h"

#include <chrono>
#include <thread>

namespace Game
{
// Raises InvalidOperationException carrying the text as UTF-8. The temporary that ToUtf8 yields
// lives until the RaiseNew call ends, so c_str() stays valid for as long as the callee reads it.
void Player::Fail(Tarnix::String* message)
{
    Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), TarnixTest::ToUtf8(message).c_str());
}

// Reaches Fail through Invoke instead of a direct C++ call, so Fail gets its own shadow-stack
// frame above the caller's.
void Player::CallFail()
{
    void* arguments[] = {Tarnix::String::New("nested")};
    Tarnix::Invoke(StaticClass()->FindOwnMethod("Fail", 1), this, arguments, nullptr);
}

// Each level is one Invoke, so Invoke of Descend with 2 runs Descend(2), Descend(1), Descend(0)
// and then Fail, four frames in all. Expects depth >= 0, because the recursion stops on equality
// with 0.
void Player::Descend(int32_t depth)
{
    if (depth == 0)
    {
        void* arguments[] = {Tarnix::String::New("deepest")};
        Tarnix::Invoke(StaticClass()->FindOwnMethod("Fail", 1), this, arguments, nullptr);
        return;
    }
    int32_t next = depth - 1;
    // An int32_t goes in as the address of its storage, so `next` has to outlive the call; a
    // String reference, as in the branch above, goes in as the pointer itself.
    void* arguments[] = {&next};
    Tarnix::Invoke(StaticClass()->FindOwnMethod("Descend", 1), this, arguments, nullptr);
}

namespace
{
// Each flag is set by one initialiser and polled by the other from a different thread, hence
// atomic. Neither is reset, so the rendezvous works once per process.
std::atomic<bool> s_CycleAStarted{false};
std::atomic<bool> s_CycleBStarted{false};

// Bounded, so a broken rendezvous ends the initialiser instead of hanging it.
void AwaitOtherInitializer(const std::atomic<bool>& started)
{
    // At most 10000 sleeps of 1 ms or more, so roughly ten seconds at the least before giving up.
    // The caller isn't told whether the flag came up or the wait ran out.
    for (int i = 0; i < 10000 && !started.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Calls the class's static Get through the runtime, not as a plain C++ function, so that
// type-initialiser handling takes part. The target is null because Get is static, and the int32_t
// comes back boxed.
int32_t CallGet(Tarnix::Class* klass)
{
    return Tarnix::UnboxAs<int32_t>(Tarnix::Invoke(klass->FindOwnMethod("Get", 0), nullptr, nullptr, nullptr));
}
} // namespace

void CycleA::Cctor()
{
    // Announce first, then wait: if both initialisers waited before setting their flag, each would
    // sit out the full bound.
    s_CycleAStarted = true;
    AwaitOtherInitializer(s_CycleBStarted);
    s_SawOther = CallGet(CycleB::StaticClass());
    // Set only after the other class was read, so a Get that arrives mid-cycle returns 0. CycleB's
    // s_SawOther can thus be 0 (read early) or 1 (read after this line), and -1 means its
    // initialiser did not get that far.
    s_Value = 1;
}

void CycleB::Cctor()
{
    s_CycleBStarted = true;
    AwaitOtherInitializer(s_CycleAStarted);
    s_SawOther = CallGet(CycleA::StaticClass());
    s_Value = 2;
}

void SlowStart::Cctor()
{
    // Counted before the sleep, so a second run would show even while the first is still in
    // progress.
    ++s_Runs;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Published after the 50 ms pause: a thread let through too early would read 0 from Get
    // instead of 42.
    s_Value = 42;
}

void Counter::Cctor()
{
    ++s_Runs;
    // Re-entering the class from its own initialiser must not wait for itself.
    Tarnix::Invoke(StaticClass()->FindOwnMethod("Get", 0), nullptr, nullptr, nullptr);
    // Comes after the nested Get, which therefore reads 0; that result is dropped, as only its
    // returning matters.
    s_Value = 42;
}

void Broken::Cctor()
{
    // Counted before the raise, so a failed attempt is recorded too and a retry would be visible
    // as 2.
    ++s_Runs;
    Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), "bad static state");
}

void Mortal::Finalize()
{
    // Both counters are atomic because finalisers may run on a thread other than the one reading
    // the totals.
    ++s_Finalized;
    if (!Tarnix::IsMainThread())
        ++s_OffMainThread;
}
} // namespace Game

namespace TarnixTest
{
namespace
{
EarlyRegistrations s_Early;

int32_t NativeAdd(int32_t a, int32_t b)
{
    return a + b;
}
// Same signature as NativeAdd but a different address and result: (5, 3) gives 2 here and 8 there.
int32_t NativeAddOther(int32_t a, int32_t b)
{
    return a - b;
}
float NativeScaleAny(float value)
{
    return value * 2;
}
// Triples where NativeScaleAny doubles, so the result tells which registration was bound: 2
// becomes 6 here and 4 there.
float NativeScaleExact(float value)
{
    return value * 3;
}
int32_t NativeInner()
{
    return 7;
}
} // namespace

void RegisterTestInternalCalls()
{
    using Tarnix::AddInternalCall;
    LogCapture log; // the refusals below are expected
    AddInternalCall("Game.Native::Add", &NativeAdd);
    // The three stored results start as false, true and true, so a refusal that stores false is
    // distinct from a registration that was not attempted.
    s_Early.duplicateSameFunction = AddInternalCall("Game.Native::Add", &NativeAdd);
    s_Early.duplicateOtherFunction = AddInternalCall("Game.Native::Add", &NativeAddOther);
    // Malformed because a '.' stands where the other names have "::" between class and method.
    s_Early.malformed = AddInternalCall("Game.Native.Add", &NativeAdd);
    AddInternalCall("Game.Native::Scale", &NativeScaleAny);
    AddInternalCall("Game.Native::Scale(System.Double)", &NativeScaleExact);
    // '/' separates a nested class from the class around it.
    AddInternalCall("Game.Native/Inner::Get", &NativeInner);
    AddInternalCall("Game.Native::Pending", Tarnix::GetNotImplementedInternalCall());
}

const EarlyRegistrations& GetEarlyRegistrations()
{
    return s_Early;
}

// The method names are looked up as strings elsewhere, such as "Fail", "Descend" and "Get" in this
// code, so renaming one here means changing its FindOwnMethod calls too.
void RegisterRuntimeTestImage()
{
    using namespace Tarnix;
    using namespace Game;
    Image* image = Image::Create("Game.Runtime.dll");
    ClassBuilder<Player>(image, "Game", "Player")
        .Field("hits", &Player::m_Hits)
        .Field("speed", &Player::m_Speed)
        .Field("total", &Player::m_Total)
        .Field("mode", &Player::m_Mode)
        .Field("name", &Player::m_Name)
        .Field("last", &Player::m_Last)
        .Method("Hit", &Player::Hit)
        .Method("GetHits", &Player::GetHits)
        .Method("Rename", &Player::Rename)
        .Method("Toggle", &Player::Toggle)
        .Method("SetSpeed", &Player::SetSpeed)
        .Method("AddTotal", &Player::AddTotal)
        .Method("SetMode", &Player::SetMode)
        .Method("Scale", &Player::Scale)
        .Method("Accept", &Player::Accept)
        .Method("Fail", &Player::Fail)
        .Method("CallFail", &Player::CallFail)
        .Method("Exhaust", &Player::Exhaust)
        .Method("Descend", &Player::Descend)
        .Method("Speak", &Player::Speak, MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("Twice", &Player::Twice);
    // Speak is registered as virtual and overrides Player's, while Hit is a separate method that
    // hides the base one: Hit(2) adds 200 through Hero's record and 2 through Player's.
    ClassBuilder<Hero>(image, "Game", "Hero")
        .Method("Speak", &Hero::Speak, MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("Hit", &Hero::Hit);
    // Talk has no C++ function to deduce a signature from, so it is spelled out as a template
    // argument.
    ClassBuilder<Speaker>(image, "Game", "Speaker", TypeAttributes::Public | TypeAttributes::Abstract)
        .AbstractMethod<int32_t(int32_t)>("Talk");
    ClassBuilder<Parrot>(image, "Game", "Parrot").Method("Talk", &Parrot::Talk);
    ClassBuilder<Vector2>(image, "Game", "Vector2", TypeAttributes::Public | TypeAttributes::SequentialLayout)
        .Field("x", &Vector2::x)
        .Field("y", &Vector2::y)
        .Method("Move", &Vector2::Move)
        .Method("Sum", &Vector2::Sum);
    ClassBuilder<Counter>(image, "Game", "Counter").TypeInitializer<&Counter::Cctor>().Method("Get", &Counter::Get);
    ClassBuilder<Broken>(image, "Game", "Broken").TypeInitializer<&Broken::Cctor>().Method("Get", &Broken::Get);
    ClassBuilder<CycleA>(image, "Game", "CycleA").TypeInitializer<&CycleA::Cctor>().Method("Get", &CycleA::Get);
    ClassBuilder<CycleB>(image, "Game", "CycleB").TypeInitializer<&CycleB::Cctor>().Method("Get", &CycleB::Get);
    ClassBuilder<SlowStart>(image, "Game", "SlowStart").TypeInitializer<&SlowStart::Cctor>().Method("Get", &SlowStart::Get);
    ClassBuilder<Mortal>(image, "Game", "Mortal").Field("value", &Mortal::m_Value).Finalizer<&Mortal::Finalize>();
    ClassBuilder<ScoreChanged>(image, "Game", "ScoreChanged", TypeAttributes::Public | TypeAttributes::Sealed);
    ClassBuilder<Asset>(image, "Game", "Asset").Field("id", &Asset::m_Id);
    ClassBuilder<Slot>(image, "Game", "Slot").Field("index", &Slot::index).Field("content", &Slot::content);
    // Covers the ways a reference can be held: directly, in an array, inside a value type, inside
    // an array of value types, and in a static field.
    ClassBuilder<Bag>(image, "Game", "Bag")
        .Field("items", &Bag::m_Items)
        .Field("slot", &Bag::m_Slot)
        .Field("slots", &Bag::m_Slots)
        .Field("next", &Bag::m_Next)
        .StaticField("root", &Bag::s_Root);
}
} // namespace TarnixTest
