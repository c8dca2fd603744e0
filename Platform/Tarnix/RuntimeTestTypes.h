#pragma once
// Script classes of the invocation, thread, finaliser, delegate and liveness tests
// ("Game.Runtime.dll"), and the test internal calls registered before Initialize.
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <atomic>
#include <new>

namespace Game
{
class Player : public Tarnix::Object
{
    TARNIX_CLASS(Player, Tarnix::Object)

public:
    void Hit(int32_t count) { m_Hits += count; }
    int32_t GetHits() const { return m_Hits; }
    Tarnix::String* Rename(Tarnix::String* name) { return m_Name = name; }
    bool Toggle(bool& flag) { return flag = !flag; }
    void SetSpeed(float speed) { m_Speed = speed; }
    void AddTotal(int64_t amount) { m_Total += amount; }
    void SetMode(Mode mode) { m_Mode = mode; }
    double Scale(double factor) { return factor * 2; }
    void Accept(Tarnix::Object* value) { m_Last = value; }
    void Fail(Tarnix::String* message);
    void CallFail();
    void Exhaust() { throw std::bad_alloc(); }
    // Invokes itself `depth` times, then Fail: a deep shadow stack.
    void Descend(int32_t depth);
    virtual int32_t Speak() { return 1; }
    static int32_t Twice(int32_t value) { return 2 * value; }

    int32_t m_Hits;
    float m_Speed;
    int64_t m_Total;
    Mode m_Mode;
    Tarnix::String* m_Name;
    Tarnix::Object* m_Last;
};

class Hero : public Player
{
    TARNIX_CLASS(Hero, Player)

public:
    int32_t Speak() override { return 2; }
    void Hit(int32_t count) { m_Hits += 100 * count; } // hides Player::Hit
};

// A base whose method has no body; the subclass supplies it.
class Speaker : public Tarnix::Object
{
    TARNIX_CLASS(Speaker, Tarnix::Object)
};
class Parrot : public Speaker
{
    TARNIX_CLASS(Parrot, Speaker)

public:
    int32_t Talk(int32_t times) { return 10 * times; }
};

struct Vector2
{
    TARNIX_VALUE_TYPE(Vector2)
    float x;
    float y;
    void Move(float dx) { x += dx; }
    float Sum() const { return x + y; }
};

class Counter : public Tarnix::Object
{
    TARNIX_CLASS(Counter, Tarnix::Object)

public:
    static void Cctor();
    static int32_t Get() { return s_Value; }
    static inline int32_t s_Value = 0;
    static inline int32_t s_Runs = 0;
};

class Broken : public Tarnix::Object
{
    TARNIX_CLASS(Broken, Tarnix::Object)

public:
    static void Cctor();
    static int32_t Get() { return 0; }
    static inline int32_t s_Runs = 0;
};

// Two initialisers that each use the other's class once both run, from two threads.
class CycleA : public Tarnix::Object
{
    TARNIX_CLASS(CycleA, Tarnix::Object)

public:
    static void Cctor();
    static int32_t Get() { return s_Value; }
    static inline int32_t s_Value = 0;
    static inline int32_t s_SawOther = -1; // CycleB::Get as the initialiser saw it
};

class CycleB : public Tarnix::Object
{
    TARNIX_CLASS(CycleB, Tarnix::Object)

public:
    static void Cctor();
    static int32_t Get() { return s_Value; }
    static inline int32_t s_Value = 0;
    static inline int32_t s_SawOther = -1;
};

// An initialiser slow enough for several threads to arrive while it runs.
class SlowStart : public Tarnix::Object
{
    TARNIX_CLASS(SlowStart, Tarnix::Object)

public:
    static void Cctor();
    static int32_t Get() { return s_Value; }
    static inline int32_t s_Value = 0;
    static inline std::atomic<int32_t> s_Runs{0};
};

class Mortal : public Tarnix::Object
{
    TARNIX_CLASS(Mortal, Tarnix::Object)

public:
    void Finalize();
    static inline std::atomic<int32_t> s_Finalized{0};
    static inline std::atomic<int32_t> s_OffMainThread{0};
    int32_t m_Value;
};

class ScoreChanged : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(ScoreChanged, Tarnix::MulticastDelegate)
};

class Asset : public Tarnix::Object
{
    TARNIX_CLASS(Asset, Tarnix::Object)

public:
    int32_t m_Id;
};

struct Slot
{
    TARNIX_VALUE_TYPE(Slot)
    int32_t index;
    Tarnix::Object* content;
};

class Bag : public Tarnix::Object
{
    TARNIX_CLASS(Bag, Tarnix::Object)

public:
    Tarnix::ArrayOf<Tarnix::Object*>* m_Items;
    Slot m_Slot;
    Tarnix::ArrayOf<Slot>* m_Slots;
    Bag* m_Next;
    static inline Tarnix::Object* s_Root = nullptr;
};
} // namespace Game

namespace TarnixTest
{
void RegisterRuntimeTestImage();
// Before Initialize.
void RegisterTestInternalCalls();
// Results of registrations made before Initialize, for the tests to check.
struct EarlyRegistrations
{
    bool duplicateSameFunction = false;
    bool duplicateOtherFunction = true;
    bool malformed = true;
};
const EarlyRegistrations& GetEarlyRegistrations();
} // namespace TarnixTest
