#pragma once
// Key-value observation as the media stand-ins use it: an object that announces changes of its
// keys (NSKeyValueObservable) and observers told of each change with the new value. Observers
// are held weakly and must remove themselves before they go; an observer removed while a change
// is delivered is not called again. Delivery is synchronous, on the thread that changed the
// value (the main thread for the stand-ins' keys).

#include "Platform/Foundation/NSObject.h"

#include <cstdint>
#include <string>
#include <vector>

enum : unsigned
{
    NSKeyValueObservingOptionNew = 1,
    NSKeyValueObservingOptionOld = 2,
    NSKeyValueObservingOptionInitial = 4,
};

// The value that stands for nil in a change.
class NSNull : public NSObject
{
public:
    static NSNull* null();

private:
    NSNull() = default;
};

struct NSKeyValueChange
{
    NSObject* newValue; // NSNull::null() for nil; valid during the call only
};

class NSKeyValueObserver
{
public:
    virtual void observeValueForKeyPath(const std::string& keyPath, NSObject* object, const NSKeyValueChange& change, void* context) = 0;

protected:
    ~NSKeyValueObserver() = default;
};

class NSKeyValueObservable
{
public:
    // With NSKeyValueObservingOptionInitial the observer hears the current value at once.
    void addObserver(NSKeyValueObserver* observer, const std::string& keyPath, unsigned options, void* context);
    // Every registration of observer for keyPath; none is no error here.
    void removeObserver(NSKeyValueObserver* observer, const std::string& keyPath);
    size_t observationCount() const { return m_Observations.size(); }

protected:
    explicit NSKeyValueObservable(NSObject* self) : m_Self(self) {}
    ~NSKeyValueObservable() = default;
    // The key's value with one reference (NSNull::null() retained for nil).
    virtual NSObject* copyValueForKey(const std::string& key) = 0;
    // Tells the key's observers its new value.
    void didChangeValueForKey(const std::string& key);

private:
    struct Observation
    {
        uint64_t token;
        NSKeyValueObserver* observer;
        std::string keyPath;
        void* context;
    };
    void Tell(const Observation& observation);

    NSObject* m_Self;
    std::vector<Observation> m_Observations;
    uint64_t m_NextToken = 1;
};
