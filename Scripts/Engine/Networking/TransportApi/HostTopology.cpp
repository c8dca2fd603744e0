/*
 * Builds and registers the records a host is opened with: its connection settings, the
 * transport-wide settings and the delays of a simulated network. HostTopology is the one with
 * rules: it takes a default config through ConnectionConfig::Validate, keeps its own copy, and
 * numbers the special configs added afterwards from 1. GlobalConfig and ConnectionSimulatorConfig
 * are plain stores of values, apart from one checked setter. Each New allocates the object and
 * then runs its Ctor, which sets the values that the other methods rely on.
 */
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/TransportApi/TransportRaises.h"
#include "Scripts/Engine/Networking/TransportApi/TransportTexts.h"

#include <new>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
using namespace TransportRaises;
namespace Texts = TransportTexts;

} // namespace

// All checks come before the first store, so a refused topology has no fields written. Errors are
// reported in a fixed order: null config, connection count, then the contents of the config.
void HostTopology::Ctor(ConnectionConfig* defaultConfig, int32_t maxDefaultConnections)
{
    if (defaultConfig == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), Texts::kNullConfig);
    if (maxDefaultConnections <= 0)
        Tarnix::RaiseWithParameter(Tarnix::ArgumentOutOfRangeException::StaticClass(), Texts::kConnectionsTooFew, "maxDefaultConnections");
    // Together with the check above this leaves 1 to 65534 as the accepted range.
    if (maxDefaultConnections >= 65535)
        Tarnix::RaiseWithParameter(Tarnix::ArgumentOutOfRangeException::StaticClass(), Texts::kConnectionsTooMany, "maxDefaultConnections");
    // Checks the caller's config before it is copied, so a copy is only made of settings that
    // passed.
    ConnectionConfig::Validate(defaultConfig);
    // Keeps a private copy, so later edits to the caller's config do not reach this topology. The
    // copy also gets a computed InitialBandwidth if the caller's is 0.
    Tarnix::Collector::StoreReference(&m_DefConfig, ConnectionConfig::New(defaultConfig));
    m_MaxDefConnections = maxDefaultConnections;
    Tarnix::Collector::StoreReference(&m_SpecialConnections, Tarnix::List<ConnectionConfig*>::New());
    m_ReceivedMessagePoolSize = 1024;
    m_SentMessagePoolSize = 1024;
    m_MessagePoolSizeGrowthFactor = 0.75f;
}

// If the Ctor raises, the new object is never returned, so a caller cannot get a half-built
// topology.
HostTopology* HostTopology::New(ConnectionConfig* defaultConfig, int32_t maxDefaultConnections)
{
    HostTopology* topology = NewOf<HostTopology>();
    topology->Ctor(defaultConfig, maxDefaultConnections);
    return topology;
}

// Stores the caller's object itself and returns its id, which is the count after adding: the first
// config gets 1, the second 2. Pass that id unchanged to GetSpecialConnectionConfig.
int32_t HostTopology::AddSpecialConnectionConfig(ConnectionConfig* config)
{
    m_SpecialConnections->Add(config);
    return m_SpecialConnections->Count();
}

// A null list counts as empty, so on a topology whose Ctor never ran GetSpecialConnectionConfig
// raises for every id and does not touch the list.
int32_t HostTopology::GetSpecialConnectionConfigsCount()
{
    return m_SpecialConnections != nullptr ? m_SpecialConnections->Count() : 0;
}

// Takes the ids handed out by AddSpecialConnectionConfig, not list positions. With two configs, 1
// and 2 are valid while 0 and 3 raise.
ConnectionConfig* HostTopology::GetSpecialConnectionConfig(int32_t i)
{
    if (i <= 0 || i > GetSpecialConnectionConfigsCount())
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), Texts::kSpecialConfigId);
    // Ids start at 1 and the list at 0, so id 1 reads element 0.
    return (*m_SpecialConnections)[i - 1];
}

// Sets the numeric defaults, each minimum timeout (1) below its maximum (12000). The two event
// delegates are not assigned here.
void GlobalConfig::Ctor()
{
    m_ThreadAwakeTimeout = 1;
    m_ReactorModel = ReactorModel::SelectReactor;
    m_ReactorMaximumReceivedMessages = 1024;
    m_ReactorMaximumSentMessages = 1024;
    m_MaxPacketSize = 2000;
    m_MaxHosts = 16;
    m_ThreadPoolSize = 1;
    m_MinTimerTimeout = 1;
    m_MaxTimerTimeout = 12000;
    m_MinNetSimulatorTimeout = 1;
    m_MaxNetSimulatorTimeout = 12000;
}

GlobalConfig* GlobalConfig::New()
{
    GlobalConfig* config = NewOf<GlobalConfig>();
    config->Ctor();
    return config;
}

// The check runs first, so a refused 0 leaves the earlier timeout in force.
void GlobalConfig::SetThreadAwakeTimeout(uint32_t value)
{
    if (value == 0)
        Tarnix::RaiseNew(Tarnix::ArgumentOutOfRangeException::StaticClass(), Texts::kThreadAwakeTimeoutZero);
    m_ThreadAwakeTimeout = value;
}

// Stores the values as given. The four delays are all int32_t, so arguments in the wrong order
// still compile: outgoing comes before incoming, and minimum before average.
void ConnectionSimulatorConfig::Ctor(int32_t outMinDelay, int32_t outAvgDelay, int32_t inMinDelay, int32_t inAvgDelay, float packetLossPercentage)
{
    m_OutMinDelay = outMinDelay;
    m_OutAvgDelay = outAvgDelay;
    m_InMinDelay = inMinDelay;
    m_InAvgDelay = inAvgDelay;
    m_PacketLossPercentage = packetLossPercentage;
}

ConnectionSimulatorConfig* ConnectionSimulatorConfig::New(int32_t outMinDelay, int32_t outAvgDelay, int32_t inMinDelay, int32_t inAvgDelay,
                                                          float packetLossPercentage)
{
    ConnectionSimulatorConfig* config = NewOf<ConnectionSimulatorConfig>();
    config->Ctor(outMinDelay, outAvgDelay, inMinDelay, inAvgDelay, packetLossPercentage);
    return config;
}

// The name strings are what scripts look up, so they must stay the same even if a C++ member is
// renamed.
void RegisterHostTopology(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    const char* const kNamespace = "TrelmEngine.Networking";
    constexpr uint16_t kStored = FieldAttributes::Private;
    constexpr uint32_t kSerializableClass = TypeAttributes::Public | TypeAttributes::Serializable;
    typedef HostTopology T;
    // Ctor has a single overload in each class here, so its address can be passed directly. A
    // second overload would make it ambiguous and need the Member form used for ConnectionConfig.
    ClassBuilder<T>(image, kNamespace, "HostTopology", kSerializableClass)
        .Field("m_DefConfig", &T::m_DefConfig, kStored)
        .Field("m_MaxDefConnections", &T::m_MaxDefConnections, kStored)
        .Field("m_SpecialConnections", &T::m_SpecialConnections, kStored)
        .Field("m_ReceivedMessagePoolSize", &T::m_ReceivedMessagePoolSize, kStored)
        .Field("m_SentMessagePoolSize", &T::m_SentMessagePoolSize, kStored)
        .Field("m_MessagePoolSizeGrowthFactor", &T::m_MessagePoolSizeGrowthFactor, kStored)
        .Method(".ctor", &T::Ctor, kConstructor)
        .Method("AddSpecialConnectionConfig", &T::AddSpecialConnectionConfig)
        .Method("get_SpecialConnectionConfigsCount", &T::GetSpecialConnectionConfigsCount, kAccessor)
        .Method("GetSpecialConnectionConfig", &T::GetSpecialConnectionConfig);
    // Only set_ThreadAwakeTimeout is bound as an accessor; the other settings are registered as
    // private fields alone.
    typedef GlobalConfig G;
    ClassBuilder<G>(image, kNamespace, "GlobalConfig", kSerializableClass)
        .Field("m_ThreadAwakeTimeout", &G::m_ThreadAwakeTimeout, kStored)
        .Field("m_ReactorModel", &G::m_ReactorModel, kStored)
        .Field("m_ReactorMaximumReceivedMessages", &G::m_ReactorMaximumReceivedMessages, kStored)
        .Field("m_ReactorMaximumSentMessages", &G::m_ReactorMaximumSentMessages, kStored)
        .Field("m_MaxPacketSize", &G::m_MaxPacketSize, kStored)
        .Field("m_MaxHosts", &G::m_MaxHosts, kStored)
        .Field("m_ThreadPoolSize", &G::m_ThreadPoolSize, kStored)
        .Field("m_MinTimerTimeout", &G::m_MinTimerTimeout, kStored)
        .Field("m_MaxTimerTimeout", &G::m_MaxTimerTimeout, kStored)
        .Field("m_MinNetSimulatorTimeout", &G::m_MinNetSimulatorTimeout, kStored)
        .Field("m_MaxNetSimulatorTimeout", &G::m_MaxNetSimulatorTimeout, kStored)
        .Field("m_NetworkEventAvailable", &G::m_NetworkEventAvailable, kStored)
        .Field("m_ConnectionReadyForSend", &G::m_ConnectionReadyForSend, kStored)
        .Method(".ctor", &G::Ctor, kConstructor)
        .Method("set_ThreadAwakeTimeout", &G::SetThreadAwakeTimeout, kAccessor);
    // Registered as public but, unlike the two classes above, not as serializable.
    typedef ConnectionSimulatorConfig S;
    ClassBuilder<S>(image, kNamespace, "ConnectionSimulatorConfig", TypeAttributes::Public)
        .Field("m_OutMinDelay", &S::m_OutMinDelay, FieldAttributes::Private)
        .Field("m_OutAvgDelay", &S::m_OutAvgDelay, FieldAttributes::Private)
        .Field("m_InMinDelay", &S::m_InMinDelay, FieldAttributes::Private)
        .Field("m_InAvgDelay", &S::m_InAvgDelay, FieldAttributes::Private)
        .Field("m_PacketLossPercentage", &S::m_PacketLossPercentage, FieldAttributes::Private)
        .Method(".ctor", &S::Ctor, kConstructor)
        .Method("Dispose", &S::Dispose);
}
} // namespace Networking
} // namespace TrelmEngine
