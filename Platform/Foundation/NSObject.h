#pragma once
// The reference-counted root of the platform stand-in's objects. A new object holds one
// reference; release drops one and deletes the object at zero. retain/release from any thread.
// Optional methods of a protocol are announced through respondsToSelector, as the platform does.
// An object registered as a notification observer (NSNotificationCenter::addObserver) is
// unregistered when it is freed: the centre holds it weakly and never calls it after.

#include <atomic>
#include <string_view>

class NSObject
{
public:
    NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;

    NSObject* retain();
    void release();
    // Releases at the end of the innermost autorelease pool of this thread (now when none).
    NSObject* autorelease();
    int retainCount() const { return m_References.load(std::memory_order_relaxed); }

    // True for an optional method this object implements ("onTrelmUpdateViewLayout").
    virtual bool respondsToSelector(std::string_view selector) const;

protected:
    virtual ~NSObject();

private:
    friend class NSNotificationCenter;

    std::atomic<int> m_References{1};
    std::atomic<bool> m_Observing{false}; // set once it was registered as an observer
};

// Releases a held reference and clears it.
template<typename T> void NSReleaseAndClear(T*& object)
{
    T* held = object;
    object = nullptr;
    if (held != nullptr)
        held->release();
}

// A held reference for blocks: retains on copy, releases when destroyed (also when a queued
// block is dropped unrun).
template<typename T> class NSStrong
{
public:
    explicit NSStrong(T* object) : m_Object(object) { if (m_Object != nullptr) m_Object->retain(); }
    NSStrong(const NSStrong& other) : NSStrong(other.m_Object) {}
    NSStrong& operator=(const NSStrong&) = delete;
    ~NSStrong() { if (m_Object != nullptr) m_Object->release(); }
    T* get() const { return m_Object; }
    T* operator->() const { return m_Object; }

private:
    T* m_Object;
};

// One autorelease pool on this thread for the scope's lifetime.
class NSAutoreleasePoolScope
{
public:
    NSAutoreleasePoolScope();
    ~NSAutoreleasePoolScope();
    NSAutoreleasePoolScope(const NSAutoreleasePoolScope&) = delete;
    NSAutoreleasePoolScope& operator=(const NSAutoreleasePoolScope&) = delete;
};
