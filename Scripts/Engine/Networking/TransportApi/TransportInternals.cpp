#include "Scripts/Engine/Networking/TransportApi/TransportInternals.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"
#include "Scripts/Engine/Networking/TransportApi/TransportRaises.h"
#include "Scripts/Engine/Networking/TransportApi/TransportTexts.h"

#include <new>
#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
using namespace TransportRaises;
namespace Texts = TransportTexts;
typedef unsigned char NativeBool;
typedef ConnectionConfigInternal CCI;
typedef HostTopologyInternal HTI;
typedef GlobalConfigInternal GCI;
typedef Tarnix::ArrayOf<uint8_t> Bytes;

#define TRELM_CC "TrelmEngine.Networking.ConnectionConfigInternal::"
#define TRELM_HT "TrelmEngine.Networking.HostTopologyInternal::"
#define TRELM_CS "TrelmEngine.Networking.ConnectionSimulatorConfigInternal::"
#define TRELM_GC "TrelmEngine.Networking.GlobalConfigInternal::"
Tarnix::InternalCallSite<void*()> s_ConnectionCreate(TRELM_CC "InternalCreate()");
Tarnix::InternalCallSite<void(void*)> s_ConnectionDestroy(TRELM_CC "InternalDestroy(System.IntPtr)");
Tarnix::InternalCallSite<uint8_t(CCI*, int32_t)> s_AddChannel(TRELM_CC "AddChannel(System.Int32)");
Tarnix::InternalCallSite<NativeBool(CCI*, uint16_t)> s_SetPacketSize(TRELM_CC "SetPacketSize(System.UInt16)");
Tarnix::InternalCallSite<int32_t(CCI*, Tarnix::String*)> s_SetCertPath(TRELM_CC "SetSSLCertFilePath(System.String)");
Tarnix::InternalCallSite<int32_t(CCI*, Tarnix::String*)> s_SetPrivateKeyPath(TRELM_CC "SetSSLPrivateKeyFilePath(System.String)");
Tarnix::InternalCallSite<int32_t(CCI*, Tarnix::String*)> s_SetCAPath(TRELM_CC "SetSSLCAFilePath(System.String)");
Tarnix::InternalCallSite<NativeBool(CCI*, Bytes*)> s_MakeShared(TRELM_CC "MakeChannelsSharedOrder(System.Byte[])");
#define TRELM_SITE(Prefix, Self, Name, Type, ScriptType) \
    Tarnix::InternalCallSite<void(Self*, Type)> s_##Self##_##Name(Prefix "set_" #Name "(" ScriptType ")");
TRELM_SITE(TRELM_CC, CCI, FragmentSize, uint16_t, "System.UInt16")
TRELM_SITE(TRELM_CC, CCI, ResendTimeout, uint32_t, "System.UInt32")
TRELM_SITE(TRELM_CC, CCI, DisconnectTimeout, uint32_t, "System.UInt32")
TRELM_SITE(TRELM_CC, CCI, ConnectTimeout, uint32_t, "System.UInt32")
TRELM_SITE(TRELM_CC, CCI, MinUpdateTimeout, uint32_t, "System.UInt32")
TRELM_SITE(TRELM_CC, CCI, PingTimeout, uint32_t, "System.UInt32")
TRELM_SITE(TRELM_CC, CCI, ReducedPingTimeout, uint32_t, "System.UInt32")
TRELM_SITE(TRELM_CC, CCI, AllCostTimeout, uint32_t, "System.UInt32")
TRELM_SITE(TRELM_CC, CCI, NetworkDropThreshold, uint8_t, "System.Byte")
TRELM_SITE(TRELM_CC, CCI, OverflowDropThreshold, uint8_t, "System.Byte")
TRELM_SITE(TRELM_CC, CCI, MaxConnectionAttempt, uint8_t, "System.Byte")
TRELM_SITE(TRELM_CC, CCI, AckDelay, uint32_t, "System.UInt32")
TRELM_SITE(TRELM_CC, CCI, SendDelay, uint32_t, "System.UInt32")
TRELM_SITE(TRELM_CC, CCI, MaxCombinedReliableMessageSize, uint16_t, "System.UInt16")
TRELM_SITE(TRELM_CC, CCI, MaxCombinedReliableMessageCount, uint16_t, "System.UInt16")
TRELM_SITE(TRELM_CC, CCI, MaxSentMessageQueueSize, uint16_t, "System.UInt16")
TRELM_SITE(TRELM_CC, CCI, AcksType, uint8_t, "System.Byte")
TRELM_SITE(TRELM_CC, CCI, UsePlatformSpecificProtocols, NativeBool, "System.Boolean")
TRELM_SITE(TRELM_CC, CCI, InitialBandwidth, uint32_t, "System.UInt32")
TRELM_SITE(TRELM_CC, CCI, BandwidthPeakFactor, float, "System.Single")
TRELM_SITE(TRELM_CC, CCI, WebSocketReceiveBufferMaxSize, uint16_t, "System.UInt16")
TRELM_SITE(TRELM_CC, CCI, UdpSocketReceiveBufferMaxSize, uint32_t, "System.UInt32")

Tarnix::InternalCallSite<void*(CCI*, int32_t)> s_TopologyCreate(TRELM_HT "InternalCreate(TrelmEngine.Networking.ConnectionConfigInternal,System.Int32)");
Tarnix::InternalCallSite<void(void*)> s_TopologyDestroy(TRELM_HT "InternalDestroy(System.IntPtr)");
Tarnix::InternalCallSite<uint16_t(HTI*, CCI*)> s_AddSpecial(TRELM_HT "AddSpecialConnectionConfig(TrelmEngine.Networking.ConnectionConfigInternal)");
TRELM_SITE(TRELM_HT, HTI, ReceivedMessagePoolSize, uint16_t, "System.UInt16")
TRELM_SITE(TRELM_HT, HTI, SentMessagePoolSize, uint16_t, "System.UInt16")
TRELM_SITE(TRELM_HT, HTI, MessagePoolSizeGrowthFactor, float, "System.Single")

Tarnix::InternalCallSite<void*(int32_t, int32_t, int32_t, int32_t, float)> s_SimulatorCreate(
    TRELM_CS "InternalCreate(System.Int32,System.Int32,System.Int32,System.Int32,System.Single)");
Tarnix::InternalCallSite<void(void*)> s_SimulatorDestroy(TRELM_CS "InternalDestroy(System.IntPtr)");

Tarnix::InternalCallSite<void*()> s_GlobalCreate(TRELM_GC "InternalCreate()");
Tarnix::InternalCallSite<void(void*)> s_GlobalDestroy(TRELM_GC "InternalDestroy(System.IntPtr)");
TRELM_SITE(TRELM_GC, GCI, ThreadAwakeTimeout, uint32_t, "System.UInt32")
TRELM_SITE(TRELM_GC, GCI, ReactorModel, uint8_t, "System.Byte")
TRELM_SITE(TRELM_GC, GCI, ReactorMaximumReceivedMessages, uint16_t, "System.UInt16")
TRELM_SITE(TRELM_GC, GCI, ReactorMaximumSentMessages, uint16_t, "System.UInt16")
TRELM_SITE(TRELM_GC, GCI, MaxPacketSize, uint16_t, "System.UInt16")
TRELM_SITE(TRELM_GC, GCI, MaxHosts, uint16_t, "System.UInt16")
TRELM_SITE(TRELM_GC, GCI, ThreadPoolSize, uint8_t, "System.Byte")
TRELM_SITE(TRELM_GC, GCI, MinTimerTimeout, uint32_t, "System.UInt32")
TRELM_SITE(TRELM_GC, GCI, MaxTimerTimeout, uint32_t, "System.UInt32")
TRELM_SITE(TRELM_GC, GCI, MinNetSimulatorTimeout, uint32_t, "System.UInt32")
TRELM_SITE(TRELM_GC, GCI, MaxNetSimulatorTimeout, uint32_t, "System.UInt32")
#undef TRELM_SITE
#undef TRELM_CC
#undef TRELM_HT
#undef TRELM_CS
#undef TRELM_GC



void SetPath(CCI* self, Tarnix::InternalCallSite<int32_t(CCI*, Tarnix::String*)>& site, Tarnix::String* path, const char* failure)
{
    if (path == nullptr)
        return;
    const int32_t result = site(self, path);
    if (result != 0)
        RaiseOutOfRange(failure + std::to_string(result));
}

// Destroys the record once: the handle is cleared before the native call.
void DestroyOnce(void*& handle, Tarnix::InternalCallSite<void(void*)>& destroy)
{
    void* record = handle;
    handle = nullptr;
    if (record != nullptr)
        destroy(record);
}
} // namespace

ConnectionConfigInternal* ConnectionConfigInternal::New(ConnectionConfig* config)
{
    if (config == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), Texts::kNullConfig);
    CCI* self = NewOf<CCI>();
    self->m_Ptr = s_ConnectionCreate();
    if (!s_SetPacketSize(self, config->m_PacketSize))
        RaiseOutOfRange(Texts::kNativePacketSize);
    s_CCI_FragmentSize(self, config->m_FragmentSize);
    s_CCI_ResendTimeout(self, config->m_ResendTimeout);
    s_CCI_DisconnectTimeout(self, config->m_DisconnectTimeout);
    s_CCI_ConnectTimeout(self, config->m_ConnectTimeout);
    s_CCI_MinUpdateTimeout(self, config->m_MinUpdateTimeout);
    s_CCI_PingTimeout(self, config->m_PingTimeout);
    s_CCI_ReducedPingTimeout(self, config->m_ReducedPingTimeout);
    s_CCI_AllCostTimeout(self, config->m_AllCostTimeout);
    s_CCI_NetworkDropThreshold(self, config->m_NetworkDropThreshold);
    s_CCI_OverflowDropThreshold(self, config->m_OverflowDropThreshold);
    s_CCI_MaxConnectionAttempt(self, config->m_MaxConnectionAttempt);
    s_CCI_AckDelay(self, config->m_AckDelay);
    s_CCI_SendDelay(self, config->m_SendDelay);
    s_CCI_MaxCombinedReliableMessageSize(self, config->m_MaxCombinedReliableMessageSize);
    s_CCI_MaxCombinedReliableMessageCount(self, config->m_MaxCombinedReliableMessageCount);
    s_CCI_MaxSentMessageQueueSize(self, config->m_MaxSentMessageQueueSize);
    s_CCI_AcksType(self, uint8_t(config->m_AcksType));
    s_CCI_UsePlatformSpecificProtocols(self, config->m_UsePlatformSpecificProtocols ? 1 : 0);
    s_CCI_InitialBandwidth(self, config->m_InitialBandwidth);
    s_CCI_BandwidthPeakFactor(self, config->m_BandwidthPeakFactor);
    s_CCI_WebSocketReceiveBufferMaxSize(self, config->m_WebSocketReceiveBufferMaxSize);
    s_CCI_UdpSocketReceiveBufferMaxSize(self, config->m_UdpSocketReceiveBufferMaxSize);
    SetPath(self, s_SetCertPath, config->m_SSLCertFilePath, Texts::kCertPath);
    SetPath(self, s_SetPrivateKeyPath, config->m_SSLPrivateKeyFilePath, Texts::kPrivateKeyPath);
    SetPath(self, s_SetCAPath, config->m_SSLCAFilePath, Texts::kCAPath);
    // The native record logs each channel beyond its limit.
    for (int32_t i = 0; i < config->GetChannelCount(); ++i)
        s_AddChannel(self, int32_t(uint8_t((*config->m_Channels)[i]->m_Type)));
    for (int32_t i = 0; i < config->GetSharedOrderChannelCount(); ++i)
    {
        Tarnix::List<uint8_t>* group = (*config->m_SharedOrderChannels)[i];
        const int32_t count = group != nullptr ? group->Count() : 0;
        Bytes* ids = Bytes::New(count);
        for (int32_t j = 0; j < count; ++j)
            ids->Data()[j] = (*group)[j];
        s_MakeShared(self, ids);
    }
    return self;
}

void ConnectionConfigInternal::Dispose()
{
    DestroyOnce(m_Ptr, s_ConnectionDestroy);
}

HostTopologyInternal* HostTopologyInternal::New(HostTopology* topology)
{
    if (topology == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), Texts::kNullTopology);
    CCI* defaultConfig = CCI::New(topology->m_DefConfig);
    HTI* self = NewOf<HTI>();
    self->m_Ptr = s_TopologyCreate(defaultConfig, topology->m_MaxDefConnections);
    for (int32_t i = 1; i <= topology->GetSpecialConnectionConfigsCount(); ++i)
        s_AddSpecial(self, CCI::New(topology->GetSpecialConnectionConfig(i)));
    s_HTI_ReceivedMessagePoolSize(self, topology->m_ReceivedMessagePoolSize);
    s_HTI_SentMessagePoolSize(self, topology->m_SentMessagePoolSize);
    s_HTI_MessagePoolSizeGrowthFactor(self, topology->m_MessagePoolSizeGrowthFactor);
    return self;
}

void HostTopologyInternal::Dispose()
{
    DestroyOnce(m_Ptr, s_TopologyDestroy);
}

GlobalConfigInternal* GlobalConfigInternal::New(GlobalConfig* config)
{
    if (config == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), Texts::kNullConfig);
    GCI* self = NewOf<GCI>();
    self->m_Ptr = s_GlobalCreate();
    s_GCI_ThreadAwakeTimeout(self, config->m_ThreadAwakeTimeout);
    s_GCI_ReactorModel(self, uint8_t(config->m_ReactorModel));
    s_GCI_ReactorMaximumReceivedMessages(self, config->m_ReactorMaximumReceivedMessages);
    s_GCI_ReactorMaximumSentMessages(self, config->m_ReactorMaximumSentMessages);
    s_GCI_MaxPacketSize(self, config->m_MaxPacketSize);
    s_GCI_MaxHosts(self, config->m_MaxHosts);
    if (config->m_ThreadPoolSize == 0 || config->m_ThreadPoolSize == 255)
        RaiseOutOfRange(Texts::kThreadPoolSizeRange);
    if (config->m_ThreadPoolSize > 1)
        Debug::LogWarning(Tarnix::String::New(Texts::kThreadPoolSizeWarning));
    s_GCI_ThreadPoolSize(self, 1);
    s_GCI_MinTimerTimeout(self, config->m_MinTimerTimeout);
    s_GCI_MaxTimerTimeout(self, config->m_MaxTimerTimeout);
    s_GCI_MinNetSimulatorTimeout(self, config->m_MinNetSimulatorTimeout);
    s_GCI_MaxNetSimulatorTimeout(self, config->m_MaxNetSimulatorTimeout);
    return self;
}

void GlobalConfigInternal::Dispose()
{
    DestroyOnce(m_Ptr, s_GlobalDestroy);
}

ConnectionSimulatorConfigInternal* ConnectionSimulatorConfigInternal::New(ConnectionSimulatorConfig* config)
{
    if (config == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), Texts::kNullConfig);
    ConnectionSimulatorConfigInternal* self = NewOf<ConnectionSimulatorConfigInternal>();
    self->m_Ptr = s_SimulatorCreate(config->m_OutMinDelay, config->m_OutAvgDelay, config->m_InMinDelay, config->m_InAvgDelay,
                                    config->m_PacketLossPercentage);
    return self;
}

void ConnectionSimulatorConfigInternal::Dispose()
{
    DestroyOnce(m_Ptr, s_SimulatorDestroy);
}

void RegisterTransportInternals(Tarnix::Image* image)
{
    using namespace Tarnix;
    const char* const kNamespace = "TrelmEngine.Networking";
    constexpr uint32_t kInternalClass = TypeAttributes::Sealed;
    ClassBuilder<CCI>(image, kNamespace, "ConnectionConfigInternal", kInternalClass)
        .FieldAs("m_Ptr", &CCI::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Public)
        .Method("New", &CCI::New)
        .Method("Dispose", &CCI::Dispose)
        .Finalizer<&CCI::Finalize>();
    ClassBuilder<HTI>(image, kNamespace, "HostTopologyInternal", kInternalClass)
        .FieldAs("m_Ptr", &HTI::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Public)
        .Method("New", &HTI::New)
        .Method("Dispose", &HTI::Dispose)
        .Finalizer<&HTI::Finalize>();
    ClassBuilder<GCI>(image, kNamespace, "GlobalConfigInternal", kInternalClass)
        .FieldAs("m_Ptr", &GCI::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Public)
        .Method("New", &GCI::New)
        .Method("Dispose", &GCI::Dispose)
        .Finalizer<&GCI::Finalize>();
    typedef ConnectionSimulatorConfigInternal CSI;
    ClassBuilder<CSI>(image, kNamespace, "ConnectionSimulatorConfigInternal", kInternalClass)
        .FieldAs("m_Ptr", &CSI::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Public)
        .Method("New", &CSI::New)
        .Method("Dispose", &CSI::Dispose)
        .Finalizer<&CSI::Finalize>();
}
} // namespace Networking
} // namespace TrelmEngine
