#pragma once
// TrelmEngine.CullingGroup: the script face of a native culling group, which reports visibility
// changes back to a script callback. Dispose releases the native group on the main thread; a
// group left undisposed is released from its finaliser, with an error. The callback field is read
// again before each reported event, so a callback that clears it stops the rest with a
// null-reference error.
#include "Platform/Tarnix/Delegate.h"

#include <cstdint>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
// One visibility change as the engine writes it (8 bytes); passed on unchanged.
struct CullingGroupEvent
{
    TARNIX_VALUE_TYPE(CullingGroupEvent)
    int32_t m_Index;
    uint8_t m_PrevState;
    uint8_t m_ThisState;
};
static_assert(sizeof(CullingGroupEvent) == 8);

class CullingGroup : public Tarnix::Object
{
    TARNIX_CLASS(CullingGroup, Tarnix::Object)
public:
    // CullingGroup.StateChanged: void(CullingGroupEvent).
    class StateChanged : public Tarnix::MulticastDelegate
    {
        TARNIX_CLASS(StateChanged, Tarnix::MulticastDelegate)
    };

    // The engine destroys the group; a second call raises (the pointer is zero then).
    void Dispose();
    void Finalize();
    // Called by the engine with `count` records at `events`.
    static void SendEvents(CullingGroup* group, void* events, int32_t count);

    void* m_Ptr;
    StateChanged* m_OnStateChanged;
};

void RegisterCullingGroup(Tarnix::Image* coreModule);
} // namespace TrelmEngine
