#pragma once
// The listeners scene data sets up on an event: each names a target engine object, a method,
// how the method is called (ListenerMode) and one stored argument, and becomes a bound call
// when the event first gathers its calls. Main thread.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Class;
class Image;
class MethodInfo;
class String;
template<class T>
class List;
} // namespace Tarnix

namespace TrelmEngine
{
class Object;
}

namespace TrelmEngine::Events
{
class BoundCallBase;
class BoundCallList;
class TrelmEventBase;

enum class ListenerMode : int32_t
{
    EventSignature = 0,
    NoArgument = 1,
    ObjectArgument = 2,
    IntArgument = 3,
    FloatArgument = 4,
    StringArgument = 5,
    BoolArgument = 6,
};
TARNIX_ENUM(ListenerMode)

// 0: never called; 1 and 2: called (2 is what a new stored listener starts with).
enum class ListenerCallState : int32_t
{
    Off = 0,
    On = 1,
    OnByDefault = 2,
};
TARNIX_ENUM(ListenerCallState)

class StoredArguments : public Tarnix::Object
{
    TARNIX_CLASS(StoredArguments, Tarnix::Object)
public:
    void Ctor() {}
    TrelmEngine::Object* GetObjectArgument() const { return m_ObjectArgument; }
    Tarnix::String* GetObjectArgumentTypeName() const { return m_ObjectArgumentTypeName; }
    int32_t GetIntArgument() const { return m_IntArgument; }
    float GetFloatArgument() const { return m_FloatArgument; }
    Tarnix::String* GetStringArgument() const { return m_StringArgument; }
    bool GetBoolArgument() const { return m_BoolArgument; }

    void OnBeforeSerialize() { NormalizeTypeName(); }
    void OnAfterDeserialize() { NormalizeTypeName(); }
    // Drops version, culture and key token from the type name, and the engine's facade assembly.
    void NormalizeTypeName();
    // The class the object argument must have: the named type when the runtime's lookup finds
    // it (first qualified with the core module when the name names no assembly, then as it
    // stands), else the engine-object class.
    Tarnix::Class* ResolveObjectArgumentType() const;

    TrelmEngine::Object* m_ObjectArgument;
    Tarnix::String* m_ObjectArgumentTypeName;
    int32_t m_IntArgument;
    float m_FloatArgument;
    Tarnix::String* m_StringArgument;
    bool m_BoolArgument;
};

class StoredListener : public Tarnix::Object
{
    TARNIX_CLASS(StoredListener, Tarnix::Object)
public:
    void Ctor();
    TrelmEngine::Object* GetTarget() const { return m_Target; }
    Tarnix::String* GetMethodName() const { return m_MethodName; }
    ListenerMode GetMode() const { return m_Mode; }
    StoredArguments* GetArguments() const { return m_Arguments; }

    // The target is alive and the method name is not empty.
    bool IsComplete();
    // The call this listener becomes on the event; null when it is switched off, its method is
    // not found or its mode is unknown.
    BoundCallBase* MakeRuntimeCall(TrelmEventBase* event);
    // A CachedArgumentCall over the resolved object-argument type T, instantiated at run time:
    // called with the stored object, or with null when that object is no T (alive or not).
    static BoundCallBase* MakeObjectArgumentCall(TrelmEngine::Object* target, Tarnix::MethodInfo* method, StoredArguments* arguments);

    TrelmEngine::Object* m_Target;
    Tarnix::String* m_MethodName;
    ListenerMode m_Mode;
    StoredArguments* m_Arguments;
    ListenerCallState m_CallState;
};

class StoredListenerGroup : public Tarnix::Object
{
    TARNIX_CLASS(StoredListenerGroup, Tarnix::Object)
public:
    void Ctor();
    // Adds the call of every complete listener, in stored order, as a stored call.
    void RegisterInto(BoundCallList* calls, TrelmEventBase* event);

    Tarnix::List<StoredListener*>* m_Listeners;
};

} // namespace TrelmEngine::Events
