#pragma once
// TrelmEngine.TrackedReference: the base of script handles on native engine records that are not
// engine objects (an animation state, say). The engine sets m_Ptr; a handle whose record went
// has it zero and compares equal to null. Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class TrackedReference : public Tarnix::Object
{
    TARNIX_CLASS(TrackedReference, Tarnix::Object)
public:
    // Both null: equal; one null: equal when the other's record is gone; else the same record.
    static bool op_Equality(TrackedReference* x, TrackedReference* y);
    static bool op_Inequality(TrackedReference* x, TrackedReference* y) { return !op_Equality(x, y); }
    // An object of another class is taken as null.
    bool Equals(Tarnix::Object* other) override;
    // The low 32 bits of the record's address.
    int32_t GetHashCode() override;

    void* m_Ptr;
};

void RegisterTrackedReference(Tarnix::Image* coreModule);
} // namespace TrelmEngine
