#pragma once
// The base of the kit's coroutines as script enumerators: one MoveNext a step; Current is what
// the step waits for (null for the next frame, a WaitForFixedUpdate, a WaitForSeconds). Each
// routine re-checks its component after every call out and ends quietly once it is gone.
// Main thread.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace Targeting
{
class TargetingRoutine : public Tarnix::Object
{
    TARNIX_CLASS(TargetingRoutine, Tarnix::Object)
public:
    Tarnix::Object* GetCurrent() { return m_Current; }
    void Reset() {}
    Tarnix::IEnumerator* AsEnumerator() { return reinterpret_cast<Tarnix::IEnumerator*>(this); }
    // Waits for the next fixed-update step; answers true (the routine goes on).
    bool WaitForFixedStep();
    // Waits the seconds of scaled time; answers true.
    bool WaitSeconds(float seconds);
    // Waits for the next frame; answers true.
    bool WaitFrame();

    Tarnix::Object* m_Current;
    int32_t m_State;
};

void RegisterTargetingRoutine(Tarnix::Image* game);

// Registers a routine class: its MoveNext as the enumerator's.
template<class Routine>
void RegisterRoutine(Tarnix::Image* game, const char* name)
{
    using namespace Tarnix;
    ClassBuilder<Routine>(game, "", name, TypeAttributes::NotPublic).template Interface<IEnumerator>().Method("MoveNext", &Routine::MoveNext);
}

template<class Routine>
Routine* NewRoutine()
{
    return static_cast<Routine*>(Routine::StaticClass()->NewObject());
}
} // namespace Targeting
