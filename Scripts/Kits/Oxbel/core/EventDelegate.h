#pragma once
// EventDelegate: the kit's persistent callback. An entry names a script component and one of its
// methods (stored in scene data, resolved by name on first use, with argument records), or wraps
// an in-code callback whose target is no script component (a raw entry). Components keep ordered
// lists of entries for their events and fire them with the static Execute, which survives
// entries removed or added by their own callbacks, drops one-shot entries after they ran, and
// logs what a callback raises (its inner cause first) before going on. Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/List.h"

namespace Tarnix
{
class Image;
class String;
class TypeObject;
} // namespace Tarnix

namespace TrelmEngine
{
class MonoBehaviour;
class Object;
} // namespace TrelmEngine

namespace Oxbel
{
// EventDelegate/Callback: void ().
class EventDelegateCallback : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(EventDelegateCallback, Tarnix::MulticastDelegate)
public:
    void Invoke() { MulticastDelegate::Invoke(nullptr, nullptr); }
};

// EventDelegate/Parameter: one argument, a fixed value or a member of (or) an engine object.
class EventDelegateParameter : public Tarnix::Object
{
    TARNIX_CLASS(EventDelegateParameter, Tarnix::Object)
public:
    void Ctor();
    void CtorWithSource(TrelmEngine::Object* source, Tarnix::String* memberName);
    void CtorWithValue(Tarnix::Object* value);
    static EventDelegateParameter* New();

    // The stored value; else the property, then field, `memberName` of the source; else the
    // source itself (null when it was destroyed).
    Tarnix::Object* GetValue();
    void SetValue(Tarnix::Object* value);
    // The stored value's type; else void without a source; else the source's type.
    Tarnix::TypeObject* GetType();

    TrelmEngine::Object* source;
    Tarnix::String* memberName;
    Tarnix::Object* storedValue;
    Tarnix::TypeObject* expectedType;
    bool resolved;
    const void* cachedProperty; // the property's getter record, null when none
    const void* cachedField;    // the field record, null when none
};

class EventDelegate : public Tarnix::Object
{
    TARNIX_CLASS(EventDelegate, Tarnix::Object)
public:
    using Callback = EventDelegateCallback;
    using Parameter = EventDelegateParameter;
    using EntryList = Tarnix::List<EventDelegate*>;

    void Ctor() {}
    void CtorWithCallback(Callback* callback) { Set(callback); }
    void CtorWithTarget(TrelmEngine::MonoBehaviour* target, Tarnix::String* methodName);
    static EventDelegate* New();
    static EventDelegate* New(Callback* callback);
    static EventDelegate* New(TrelmEngine::MonoBehaviour* target, Tarnix::String* methodName);

    TrelmEngine::MonoBehaviour* GetTarget() { return target; }
    void SetTarget(TrelmEngine::MonoBehaviour* value);
    Tarnix::String* GetMethodName() { return methodName; }
    void SetMethodName(Tarnix::String* value);
    Tarnix::ArrayOf<Parameter*>* GetParameters();
    bool GetIsValid();
    bool GetIsEnabled();

    void Set(Callback* callback);
    void Set(TrelmEngine::MonoBehaviour* target, Tarnix::String* methodName);
    void Clear();
    // Runs the entry; true when something was invoked. What the method raises passes on.
    bool Execute();
    bool Equals(Tarnix::Object* other) override;
    int32_t GetHashCode() override;
    Tarnix::String* ToString() override;

    static Tarnix::String* GetMethodName(Callback* callback);
    static bool IsValid(Callback* callback);
    static void Execute(EntryList* list);
    static bool IsValid(EntryList* list);
    static EventDelegate* Set(EntryList* list, Callback* callback);
    static void Set(EntryList* list, EventDelegate* entry);
    static EventDelegate* Add(EntryList* list, Callback* callback) { return Add(list, callback, false); }
    static EventDelegate* Add(EntryList* list, Callback* callback, bool oneShot);
    static void Add(EntryList* list, EventDelegate* entry);
    static void Add(EntryList* list, EventDelegate* entry, bool oneShot);
    static bool Remove(EntryList* list, Callback* callback);
    static bool Remove(EntryList* list, EventDelegate* entry);

    TrelmEngine::MonoBehaviour* target;
    Tarnix::String* methodName;
    Tarnix::ArrayOf<Parameter*>* parameters;
    bool oneShot;
    Callback* cachedCallback;
    bool isRawDelegate;
    bool isCached;
    const void* cachedMethod;         // the resolved method's record
    const void* cachedParameterInfos; // the same record when it takes arguments: its parameters
    Tarnix::ArrayOf<Tarnix::Object*>* cachedArguments;

private:
    void Cache();
    // Clears what a new target or method name makes stale (the argument array stays).
    void Invalidate();
    bool TargetAlive();
    void LogMisfit(Tarnix::Exception* failure);
};

void RegisterEventDelegate(Tarnix::Image* game);
} // namespace Oxbel
