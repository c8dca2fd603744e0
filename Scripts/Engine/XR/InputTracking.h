#pragma once
// TrelmEngine.XR.InputTracking: the four node-tracking events the native input tracking raises
// through InvokeTrackingEvent. Main thread.
#include "Platform/Tarnix/Action.h"
#include "Scripts/Engine/XR/InputValues.h"

namespace TrelmEngine::XR
{
class InputTracking : public Tarnix::Object
{
    TARNIX_CLASS(InputTracking, Tarnix::Object)
public:
    typedef Tarnix::ActionOf<XRNodeState> Handler;
    static void Cctor();

    static void AddTrackingEventA(Handler* handler);
    static void RemoveTrackingEventA(Handler* handler);
    static void AddTrackingEventB(Handler* handler);
    static void RemoveTrackingEventB(Handler* handler);
    static void AddTrackingEventC(Handler* handler);
    static void RemoveTrackingEventC(Handler* handler);
    static void AddTrackingEventD(Handler* handler);
    static void RemoveTrackingEventD(Handler* handler);

    // Event type 0 raises C, 1 D, 2 A and 3 B with a node state of the node type, tracked flag
    // and identifier (every other field zero); any other type raises ArgumentException.
    static void InvokeTrackingEvent(int32_t type, int32_t nodeType, uint64_t uniqueId, bool tracked);

    static Handler* s_TrackingEventA;
    static Handler* s_TrackingEventB;
    static Handler* s_TrackingEventC;
    static Handler* s_TrackingEventD;
};

void RegisterInputTracking(Tarnix::Image* module);
} // namespace TrelmEngine::XR
