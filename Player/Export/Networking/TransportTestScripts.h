#pragma once
// The transport binding tests' script class: Game.TransportListener, whose two methods the tests
// hand to the transport as its event delegates. They run on the "TNET" thread, so they only count
// and note whether that thread was attached to the script runtime; a listener may be told to
// throw or to try shutting the transport down from there.
#include "Platform/Tarnix/Object.h"

#include <atomic>
#include <cstdint>

namespace TransportExportTest
{
class TransportListener : public Tarnix::Object
{
    TARNIX_CLASS(TransportListener, Tarnix::Object)
public:
    void OnEvent(int32_t hostId);
    void OnReady(int32_t hostId, int32_t connectionId);

    // A delegate of TrelmAction<int32_t> over OnEvent, of TrelmAction<int32_t, int32_t> over OnReady.
    static Tarnix::Object* NewEventAction(TransportListener* listener);
    static Tarnix::Object* NewReadyAction(TransportListener* listener);
    static TransportListener* New(int32_t behaviour);

    enum Behaviour : int32_t
    {
        kCount = 0,
        kThrow = 1,
        kShutDown = 2,
    };

    int32_t m_Behaviour;

    static inline std::atomic<int32_t> s_Events{0};
    static inline std::atomic<int32_t> s_Ready{0};
    static inline std::atomic<int32_t> s_LastHost{-1};
    static inline std::atomic<int32_t> s_Unattached{0};
    static inline std::atomic<int32_t> s_OnMainThread{0};
    static void ResetCounts();
};

void RegisterTransportTestScripts();
} // namespace TransportExportTest
