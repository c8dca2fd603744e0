#pragma once
// The framework's bundle and its class table: descriptor classes are found by name
// (classNamed) and make their objects through the class, as the platform's runtime does. Tests
// may take a class out of the table. Any thread.

#include "Platform/Foundation/NSObject.h"

#include <string_view>

struct MTLClass
{
    const char* name;
    NSObject* (*make)();
    // alloc/init and new: a new object with one reference.
    NSObject* newObject() const { return make(); }
};

class MTLFrameworkBundle : public NSObject
{
public:
    // The one bundle (not retained by the caller).
    static MTLFrameworkBundle* metalBundle();
    // Null for a name the table does not hold.
    const MTLClass* classNamed(std::string_view name) const;

private:
    MTLFrameworkBundle() = default;
};

// A new object of the class when it makes a T (its name is T's), else null.
template<typename T> T* MTLNewOfClass(const MTLClass* cls)
{
    if (cls == nullptr || std::string_view(cls->name) != T::kClassName)
        return nullptr;
    return static_cast<T*>(cls->newObject());
}

// Tests: take a class out of the table / put every class back.
void MTLStandInRemoveClass(std::string_view name);
void MTLStandInRestoreClasses();

// The compatibility hook of systems whose heap descriptors lack storageMode/size: afterwards
// they answer those selectors.
void MTLStandInAddHeapDescriptorCompat();
bool MTLStandInHeapDescriptorCompatAdded();
// A new profile (MTLStandInSetProfile) is a system without the hook.
void MTLStandInResetHeapDescriptorCompat();
