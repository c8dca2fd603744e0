#pragma once
// A strong reference to a stand-in object: retains what it is given a copy of, releases when it
// lets go. Adopt takes over a reference the caller already owns (a new... method's result).

#include "Platform/Foundation/NSObject.h"

#include <utility>

template<typename T> class MTLRef
{
public:
    MTLRef() = default;
    MTLRef(T* object) : m_Object(object) { if (m_Object != nullptr) m_Object->retain(); }
    MTLRef(const MTLRef& other) : MTLRef(other.m_Object) {}
    MTLRef(MTLRef&& other) noexcept : m_Object(std::exchange(other.m_Object, nullptr)) {}
    ~MTLRef() { reset(); }
    MTLRef& operator=(MTLRef other) noexcept { std::swap(m_Object, other.m_Object); return *this; }

    static MTLRef Adopt(T* owned) { MTLRef ref; ref.m_Object = owned; return ref; }
    void reset() { if (T* held = std::exchange(m_Object, nullptr)) held->release(); }

    T* get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }
    bool operator==(const T* other) const { return m_Object == other; }

private:
    T* m_Object = nullptr;
};

// A property of a descriptor: a getter named after it and a setter named after its selector.
#define MTL_PROPERTY(Type, name, Setter, initial) \
public: \
    Type name() const { return m_##name; } \
    void Setter(Type value) { m_##name = value; } \
private: \
    Type m_##name = initial;

// An object property, held strongly.
#define MTL_OBJECT_PROPERTY(Type, name, Setter) \
public: \
    Type* name() const { return m_##name.get(); } \
    void Setter(Type* value) { m_##name = value; } \
private: \
    MTLRef<Type> m_##name;
