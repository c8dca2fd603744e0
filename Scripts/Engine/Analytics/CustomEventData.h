#pragma once
// TrelmEngine.Analytics.CustomEventData: one custom event's parameters on their way to the
// analytics service. Its one field is the native event (zero once disposed); disposal frees it
// once, and so does the finaliser of an event never disposed. Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
class String;
template<class K, class V> class Dictionary;
}

namespace TrelmEngine::Analytics
{
class CustomEventData : public Tarnix::Object
{
    TARNIX_CLASS(CustomEventData, Tarnix::Object)
public:
    typedef Tarnix::Dictionary<Tarnix::String*, Tarnix::Object*> Parameters;

    void Ctor(Tarnix::String* name);
    // Null when the collector is out of memory.
    static CustomEventData* New(Tarnix::String* name);
    void Dispose();
    void Finalize() { Destroy(); }

    // Each entry in the dictionary's order, by the exact type of its value: text, characters,
    // integers, bools, floats (through the decimal type's 7 digits), doubles, decimals and
    // enumerations (their member names); null as "null". Another type raises ArgumentException
    // naming it, after the entries before it were added. True once every entry was added (a
    // repeated key keeps its first value). A null dictionary raises NullReferenceException.
    bool AddFromDictionary(Parameters* eventData);

    // The native adds: false for a key already present; a disposed event raises
    // ArgumentNullException.
    bool AddString(Tarnix::String* key, Tarnix::String* value);
    bool AddInt32(Tarnix::String* key, int32_t value);
    bool AddUInt32(Tarnix::String* key, uint32_t value);
    bool AddInt64(Tarnix::String* key, int64_t value);
    bool AddUInt64(Tarnix::String* key, uint64_t value);
    bool AddBool(Tarnix::String* key, bool value);
    bool AddDouble(Tarnix::String* key, double value);

    void* m_Ptr;

private:
    void Destroy();
};

void RegisterCustomEventData(Tarnix::Image* module);
} // namespace TrelmEngine::Analytics
