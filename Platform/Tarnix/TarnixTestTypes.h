#pragma once
// Script classes of the tests' own game image, and collection helpers.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Hooks.h"
#include "Platform/Tarnix/String.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Game
{
struct IDamageable
{
    TARNIX_INTERFACE(IDamageable)
};
struct IKillable
{
    TARNIX_INTERFACE(IKillable)
};

enum class Mode : uint8_t
{
    Idle,
    Running
};
TARNIX_ENUM(Mode)

struct Point
{
    TARNIX_VALUE_TYPE(Point)
    float x;
    float y;
    bool operator==(const Point& other) const { return x == other.x && y == other.y; }
};

struct Tagged
{
    TARNIX_VALUE_TYPE(Tagged)
    int32_t id;
    Tarnix::String* tag;
};

class Holder : public Tarnix::Object
{
    TARNIX_CLASS(Holder, Tarnix::Object)

public:
    void Ctor() { m_Count = 7; }
    void Update() {}
    bool TryFind(Tarnix::String*, int32_t& index) { return index = 0, false; }
    static int32_t Sum(Tarnix::ArrayOf<int32_t>*) { return 0; }

    Tarnix::String* m_Name;
    Tarnix::ArrayOf<int32_t>* m_Numbers;
    Tarnix::ArrayOf<Tarnix::String*>* m_Names;
    Tarnix::Object* m_Other;
    Point m_Position;
    Mode m_Mode;
    int32_t m_Count;
    static Tarnix::String* s_Shared;
};

class Unit : public Holder
{
    TARNIX_CLASS(Unit, Holder)

public:
    int32_t m_Health;
};

class Shape : public Tarnix::Object
{
    TARNIX_CLASS(Shape, Tarnix::Object)
};

class Settings : public Tarnix::Object
{
    TARNIX_CLASS(Settings, Tarnix::Object)

public:
    float m_Volume;
};

class TagAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(TagAttribute, Tarnix::Attribute)

public:
    static TagAttribute* New(int32_t value);
    int32_t m_Value;
};
} // namespace Game

namespace TarnixTest
{
void RegisterTestImage();

// Log lines written while a capture is alive.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& Lines() const;
    bool Contains(const char* text) const;
};

// Overwrites dead stack below the caller so a conservative scan finds no stale references.
void ScrubStack();
// Scrubs the stack, then runs full collections.
void CollectFully();

std::string ToUtf8(const Tarnix::String* text);
// The full name of the script exception's class the call raised, "" when none.
std::string RaisedClassName(const std::function<void()>& call);

// Ends the process with a message when the scope lasts longer than `seconds`: a wait that
// hangs fails the test run instead of hanging it.
class Watchdog
{
public:
    explicit Watchdog(const char* what, int seconds = 60);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    struct State;
    std::unique_ptr<State> m_State;
};
} // namespace TarnixTest
