#pragma once
// The native records behind the transport's configuration classes
// (TrelmEngine.Networking.ConnectionConfigInternal, HostTopologyInternal, GlobalConfigInternal,
// ConnectionSimulatorConfigInternal): each copies its script configuration into a new native
// record through the internal calls and holds the record's address in its one field. Disposing
// (or the collector's finaliser) destroys the record once; the native side copies what it keeps,
// so a record may be left to the collector after use. Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
namespace Networking
{
class ConnectionConfig;
class ConnectionSimulatorConfig;
class GlobalConfig;
class HostTopology;

class ConnectionConfigInternal : public Tarnix::Object
{
    TARNIX_CLASS(ConnectionConfigInternal, Tarnix::Object)
public:
    // A null configuration raises NullReferenceException; a packet size or path the native
    // record refuses raises ArgumentOutOfRangeException.
    static ConnectionConfigInternal* New(ConnectionConfig* config);
    void Dispose();
    void Finalize() { Dispose(); }

    void* m_Ptr;
};

class HostTopologyInternal : public Tarnix::Object
{
    TARNIX_CLASS(HostTopologyInternal, Tarnix::Object)
public:
    static HostTopologyInternal* New(HostTopology* topology);
    void Dispose();
    void Finalize() { Dispose(); }

    void* m_Ptr;
};

class GlobalConfigInternal : public Tarnix::Object
{
    TARNIX_CLASS(GlobalConfigInternal, Tarnix::Object)
public:
    // A ThreadPoolSize of 0 or 255 raises ArgumentOutOfRangeException; above 1 it is warned
    // about. One worker is always asked for.
    static GlobalConfigInternal* New(GlobalConfig* config);
    void Dispose();
    void Finalize() { Dispose(); }

    void* m_Ptr;
};

class ConnectionSimulatorConfigInternal : public Tarnix::Object
{
    TARNIX_CLASS(ConnectionSimulatorConfigInternal, Tarnix::Object)
public:
    static ConnectionSimulatorConfigInternal* New(ConnectionSimulatorConfig* config);
    void Dispose();
    void Finalize() { Dispose(); }

    void* m_Ptr;
};

void RegisterTransportInternals(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
