#pragma once
// Object: the base of every script object, and the macros that make a C++ class a script class.
//
// A script object lives in collector memory only (Class::NewObject, String::New, ArrayOf::New,
// Box); never on the C++ stack by value, in a container or behind new. Its first 16 bytes are
// the header: the C++ vtable pointer serves as the class word (GetClass answers the class
// through it), the second word is the monitor. Fields follow at 16.
//
// Constructors stay trivial: a new object is zeroed memory with its vtable installed, which is
// the runtime's "new object without running a constructor". Field initialisers belong in the
// parameterless .ctor the class registers (Class::RunDefaultConstructor), never in C++ member
// initialisers; the start-up metadata check rejects constructors that write fields.
#include <cstdint>

namespace Tarnix
{
class Class;
class String;

class Object
{
public:
    using TarnixSelf = Object;
    static Class* StaticClass() { return s_TarnixClass; }
    static inline Class* s_TarnixClass = nullptr;

    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual Class* GetClass() const { return s_TarnixClass; }
    // Reference equality unless a class overrides it (strings compare text, boxes values).
    virtual bool Equals(Object* other);
    // Identity hash; stable because the collector never moves objects.
    virtual int32_t GetHashCode();
    // The class's full name unless overridden.
    virtual String* ToString();

private:
    void* m_Monitor; // lock record of Monitor.Enter; zero until an object is first locked
};

// Destructors of script objects never run (the collector frees memory without calling them).
static_assert(sizeof(Object) == 16, "object header is the class word and the monitor");
} // namespace Tarnix

// Inside a script class: TARNIX_CLASS(Player, MonoBehaviour). Declares the class slot that
// registration fills and the GetClass override that answers it.
#define TARNIX_CLASS(Type, Base)                                                     \
public:                                                                              \
    using TarnixSelf = Type;                                                         \
    using TarnixBase = Base;                                                         \
    static ::Tarnix::Class* StaticClass() { return s_TarnixClass; }                  \
    ::Tarnix::Class* GetClass() const override { return s_TarnixClass; }             \
    static inline ::Tarnix::Class* s_TarnixClass = nullptr;                          \
                                                                                     \
private:

// Inside a script value type (a plain struct whose fields are the value's fields).
#define TARNIX_VALUE_TYPE(Type)                                                      \
    using TarnixSelf = Type;                                                         \
    static ::Tarnix::Class* StaticClass() { return s_TarnixClass; }                  \
    static inline ::Tarnix::Class* s_TarnixClass = nullptr;

// Inside an interface marker struct. Interfaces are metadata only: they are never C++ bases of
// script classes (a second vtable pointer would break the header and field layout).
#define TARNIX_INTERFACE(Type)                                                       \
    TARNIX_VALUE_TYPE(Type)                                                          \
    static constexpr bool kTarnixInterface = true;

// Next to a script enum, in the enum's namespace: TARNIX_ENUM(PlayMode).
#define TARNIX_ENUM(Type)                                                            \
    inline ::Tarnix::Class*& TarnixEnumClassSlot(Type*)                              \
    {                                                                                \
        static ::Tarnix::Class* s_Class = nullptr;                                   \
        return s_Class;                                                              \
    }
