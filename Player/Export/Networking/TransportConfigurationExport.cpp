#include "Player/Export/Networking/TransportConfigurationExport.h"

#include "Modules/TNET/TNETConfiguration.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/ByteArrayMarshaller.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstdint>

using Marshalling::ScriptingBool;

namespace TransportConfigurationCalls
{
    template<class T>
    T& RecordOf(ScriptingObjectPtr self)
    {
        return *static_cast<T*>(Marshalling::GetHandleBackedPtrOrRaise(self));
    }

    // A configuration passed as an argument: its record, or ArgumentNullException for the
    // parameter when it has none.
    template<class T>
    const T& ArgumentRecordOf(ScriptingObjectPtr wrapper, const char* parameter)
    {
        void* record = Marshalling::GetHandleBackedPtr(wrapper);
        if (record == nullptr)
            Scripting::RaiseManagedException(Scripting::CreateArgumentNullException(parameter));
        return *static_cast<const T*>(record);
    }

    // ---- ConnectionConfigInternal ----------------------------------------------------------------

    void* Bind_ConnectionConfigInternal_InternalCreate() { return TNET::ConnectionConfigInternal::InternalCreate(); }

    void Bind_ConnectionConfigInternal_InternalDestroy(void* record)
    {
        if (record != nullptr)
            TNET::ConnectionConfigInternal::InternalDestroy(static_cast<TNET::ConnectionConfig*>(record));
    }

    uint8_t Bind_ConnectionConfigInternal_AddChannel(ScriptingObjectPtr self, int32_t qos)
    {
        return RecordOf<TNET::ConnectionConfig>(self).AddChannel(uint8_t(qos));
    }

    ScriptingBool Bind_ConnectionConfigInternal_SetPacketSize(ScriptingObjectPtr self, uint16_t size)
    {
        return RecordOf<TNET::ConnectionConfig>(self).SetPacketSize(size) ? 1 : 0;
    }

    // A null text is empty: nothing stored, 0.
    template<int (TNET::ConnectionConfig::*Store)(const char*)>
    int32_t SetPath(ScriptingObjectPtr self, ScriptingStringPtr path)
    {
        TNET::ConnectionConfig& record = RecordOf<TNET::ConnectionConfig>(self);
        Marshalling::StringArgument text(path);
        return (record.*Store)(text.ToCoreString().c_str());
    }

    int32_t Bind_ConnectionConfigInternal_SetSSLCertFilePath(ScriptingObjectPtr self, ScriptingStringPtr path)
    {
        return SetPath<&TNET::ConnectionConfig::SetSSLCertFilePath>(self, path);
    }

    int32_t Bind_ConnectionConfigInternal_SetSSLPrivateKeyFilePath(ScriptingObjectPtr self, ScriptingStringPtr path)
    {
        return SetPath<&TNET::ConnectionConfig::SetSSLPrivateKeyFilePath>(self, path);
    }

    int32_t Bind_ConnectionConfigInternal_SetSSLCAFilePath(ScriptingObjectPtr self, ScriptingStringPtr path)
    {
        return SetPath<&TNET::ConnectionConfig::SetSSLCAFilePath>(self, path);
    }

    ScriptingBool Bind_ConnectionConfigInternal_MakeChannelsSharedOrder(ScriptingObjectPtr self, ScriptingArrayPtr channelIds)
    {
        TNET::ConnectionConfig& record = RecordOf<TNET::ConnectionConfig>(self);
        dynamic_array<uint8_t> ids(kMemDynamicArray);
        Marshalling::CopyByteArray(channelIds, ids);
        return record.MakeChannelsSharedOrder(ids.data(), ids.size()) ? 1 : 0;
    }

#define TRELM_SETTER(Record, Name, Type, Member)                                          \
    void Bind_##Record##Internal_set_##Name(ScriptingObjectPtr self, Type value)          \
    {                                                                                     \
        RecordOf<TNET::Record>(self).Member = value;                                      \
    }

    TRELM_SETTER(ConnectionConfig, FragmentSize, uint16_t, m_ProtocolRequired.m_FragmentSize)
    TRELM_SETTER(ConnectionConfig, ResendTimeout, uint32_t, m_ProtocolRequired.m_ResendTimeout)
    TRELM_SETTER(ConnectionConfig, DisconnectTimeout, uint32_t, m_ProtocolRequired.m_DisconnectTimeout)
    TRELM_SETTER(ConnectionConfig, ConnectTimeout, uint32_t, m_ProtocolRequired.m_ConnectTimeout)
    TRELM_SETTER(ConnectionConfig, MinUpdateTimeout, uint32_t, m_ProtocolOptional.m_MinUpdateTimeout)
    TRELM_SETTER(ConnectionConfig, PingTimeout, uint32_t, m_ProtocolRequired.m_PingTimeout)
    TRELM_SETTER(ConnectionConfig, ReducedPingTimeout, uint32_t, m_ProtocolRequired.m_ReducedPingTimeout)
    TRELM_SETTER(ConnectionConfig, AllCostTimeout, uint32_t, m_ProtocolRequired.m_AllCostTimeout)
    TRELM_SETTER(ConnectionConfig, NetworkDropThreshold, uint8_t, m_ProtocolOptional.m_NetworkDropThreshold)
    TRELM_SETTER(ConnectionConfig, OverflowDropThreshold, uint8_t, m_ProtocolOptional.m_OverflowDropThreshold)
    TRELM_SETTER(ConnectionConfig, MaxConnectionAttempt, uint8_t, m_ProtocolOptional.m_MaxConnectionAttempt)
    TRELM_SETTER(ConnectionConfig, AckDelay, uint32_t, m_ProtocolOptional.m_AckDelay)
    TRELM_SETTER(ConnectionConfig, SendDelay, uint32_t, m_ProtocolOptional.m_SendDelay)
    TRELM_SETTER(ConnectionConfig, MaxCombinedReliableMessageSize, uint16_t, m_ProtocolOptional.m_MaxCombinedReliableMessageSize)
    TRELM_SETTER(ConnectionConfig, MaxCombinedReliableMessageCount, uint16_t, m_ProtocolOptional.m_MaxCombinedReliableMessageAmount)
    TRELM_SETTER(ConnectionConfig, MaxSentMessageQueueSize, uint16_t, m_ProtocolOptional.m_MaxSentMessageQueueSize)
    TRELM_SETTER(ConnectionConfig, AcksType, uint8_t, m_ProtocolRequired.m_AcksType)
    TRELM_SETTER(ConnectionConfig, InitialBandwidth, uint32_t, m_ProtocolOptional.m_InitialBandwidth)
    TRELM_SETTER(ConnectionConfig, BandwidthPeakFactor, float, m_ProtocolOptional.m_BandwidthPeakFactor)
    TRELM_SETTER(ConnectionConfig, WebSocketReceiveBufferMaxSize, uint16_t, m_ProtocolOptional.m_WebSocketReceiveBufferMaxSize)
    TRELM_SETTER(ConnectionConfig, UdpSocketReceiveBufferMaxSize, uint32_t, m_ProtocolOptional.m_UdpSocketReceiveBufferMaxSize)

    // Any non-zero byte is stored as 1.
    void Bind_ConnectionConfigInternal_set_UsePlatformSpecificProtocols(ScriptingObjectPtr self, ScriptingBool value)
    {
        RecordOf<TNET::ConnectionConfig>(self).m_ProtocolRequired.m_UsePlatformSpecificProtocols = Marshalling::BoolArgument(value) ? 1 : 0;
    }

    // ---- HostTopologyInternal --------------------------------------------------------------------

    void* Bind_HostTopologyInternal_InternalCreate(ScriptingObjectPtr config, int32_t maxDefaultConnections)
    {
        const TNET::ConnectionConfig& defaultConfig = ArgumentRecordOf<TNET::ConnectionConfig>(config, "config");
        return TNET::HostTopologyInternal::InternalCreate(defaultConfig, uint16_t(maxDefaultConnections));
    }

    void Bind_HostTopologyInternal_InternalDestroy(void* record)
    {
        if (record != nullptr)
            TNET::HostTopologyInternal::InternalDestroy(static_cast<TNET::HostTopology*>(record));
    }

    uint16_t Bind_HostTopologyInternal_AddSpecialConnectionConfig(ScriptingObjectPtr self, ScriptingObjectPtr config)
    {
        TNET::HostTopology& topology = RecordOf<TNET::HostTopology>(self);
        return topology.AddSpecialConnectionConfig(ArgumentRecordOf<TNET::ConnectionConfig>(config, "config"));
    }

    TRELM_SETTER(HostTopology, ReceivedMessagePoolSize, uint16_t, m_ReceivedMessagePoolSize)
    TRELM_SETTER(HostTopology, SentMessagePoolSize, uint16_t, m_SentMessagePoolSize)
    TRELM_SETTER(HostTopology, MessagePoolSizeGrowthFactor, float, m_MessagePoolSizeGrowthFactor)

    // ---- ConnectionSimulatorConfigInternal -------------------------------------------------------

    void* Bind_ConnectionSimulatorConfigInternal_InternalCreate(int32_t outMinDelay, int32_t outAvgDelay, int32_t inMinDelay, int32_t inAvgDelay,
                                                                float packetLossPercentage)
    {
        return TNET::ConnectionSimulatorConfigInternal::InternalCreate(outMinDelay, outAvgDelay, inMinDelay, inAvgDelay, packetLossPercentage);
    }

    void Bind_ConnectionSimulatorConfigInternal_InternalDestroy(void* record)
    {
        if (record != nullptr)
            TNET::ConnectionSimulatorConfigInternal::InternalDestroy(static_cast<TNET::ConnectionSimulatorConfig*>(record));
    }

    // ---- GlobalConfigInternal --------------------------------------------------------------------

    void* Bind_GlobalConfigInternal_InternalCreate() { return TNET::GlobalConfigInternal::InternalCreate(); }

    void Bind_GlobalConfigInternal_InternalDestroy(void* record)
    {
        if (record != nullptr)
            TNET::GlobalConfigInternal::InternalDestroy(static_cast<TNET::GlobalConfig*>(record));
    }

    TRELM_SETTER(GlobalConfig, ThreadAwakeTimeout, uint32_t, m_ThreadAwakeTimeout)
    TRELM_SETTER(GlobalConfig, ReactorModel, uint8_t, m_ReactorModel)
    TRELM_SETTER(GlobalConfig, ReactorMaximumReceivedMessages, uint16_t, m_ReactorMaximumReceivedMessages)
    TRELM_SETTER(GlobalConfig, ReactorMaximumSentMessages, uint16_t, m_ReactorMaximumSentMessages)
    TRELM_SETTER(GlobalConfig, MaxPacketSize, uint16_t, m_MaxPacketSize)
    TRELM_SETTER(GlobalConfig, MaxHosts, uint16_t, m_MaxHosts)
    TRELM_SETTER(GlobalConfig, ThreadPoolSize, uint8_t, m_ThreadPoolSize)
    TRELM_SETTER(GlobalConfig, MinTimerTimeout, uint32_t, m_MinTimerTimeout)
    TRELM_SETTER(GlobalConfig, MaxTimerTimeout, uint32_t, m_MaxTimerTimeout)
    TRELM_SETTER(GlobalConfig, MinNetSimulatorTimeout, uint32_t, m_MinNetSimulatorTimeout)
    TRELM_SETTER(GlobalConfig, MaxNetSimulatorTimeout, uint32_t, m_MaxNetSimulatorTimeout)
#undef TRELM_SETTER

#define TRELM_CC(signature) "TrelmEngine.Networking.ConnectionConfigInternal::" signature
#define TRELM_HT(signature) "TrelmEngine.Networking.HostTopologyInternal::" signature
#define TRELM_CS(signature) "TrelmEngine.Networking.ConnectionSimulatorConfigInternal::" signature
#define TRELM_GC(signature) "TrelmEngine.Networking.GlobalConfigInternal::" signature
#define TRELM_ROW(signature, function) {signature, BindingFunction(&function)}
#define TRELM_CC_SET(Name, Type) TRELM_ROW(TRELM_CC("set_" #Name "(" Type ")"), Bind_ConnectionConfigInternal_set_##Name)
#define TRELM_HT_SET(Name, Type) TRELM_ROW(TRELM_HT("set_" #Name "(" Type ")"), Bind_HostTopologyInternal_set_##Name)
#define TRELM_GC_SET(Name, Type) TRELM_ROW(TRELM_GC("set_" #Name "(" Type ")"), Bind_GlobalConfigInternal_set_##Name)
    const InternalCallBinding kBindings[] = {
        TRELM_ROW(TRELM_CC("InternalCreate()"), Bind_ConnectionConfigInternal_InternalCreate),
        TRELM_ROW(TRELM_CC("InternalDestroy(System.IntPtr)"), Bind_ConnectionConfigInternal_InternalDestroy),
        TRELM_ROW(TRELM_CC("AddChannel(System.Int32)"), Bind_ConnectionConfigInternal_AddChannel),
        TRELM_ROW(TRELM_CC("SetPacketSize(System.UInt16)"), Bind_ConnectionConfigInternal_SetPacketSize),
        TRELM_CC_SET(FragmentSize, "System.UInt16"),
        TRELM_CC_SET(ResendTimeout, "System.UInt32"),
        TRELM_CC_SET(DisconnectTimeout, "System.UInt32"),
        TRELM_CC_SET(ConnectTimeout, "System.UInt32"),
        TRELM_CC_SET(MinUpdateTimeout, "System.UInt32"),
        TRELM_CC_SET(PingTimeout, "System.UInt32"),
        TRELM_CC_SET(ReducedPingTimeout, "System.UInt32"),
        TRELM_CC_SET(AllCostTimeout, "System.UInt32"),
        TRELM_CC_SET(NetworkDropThreshold, "System.Byte"),
        TRELM_CC_SET(OverflowDropThreshold, "System.Byte"),
        TRELM_CC_SET(MaxConnectionAttempt, "System.Byte"),
        TRELM_CC_SET(AckDelay, "System.UInt32"),
        TRELM_CC_SET(SendDelay, "System.UInt32"),
        TRELM_CC_SET(MaxCombinedReliableMessageSize, "System.UInt16"),
        TRELM_CC_SET(MaxCombinedReliableMessageCount, "System.UInt16"),
        TRELM_CC_SET(MaxSentMessageQueueSize, "System.UInt16"),
        TRELM_CC_SET(AcksType, "System.Byte"),
        TRELM_CC_SET(UsePlatformSpecificProtocols, "System.Boolean"),
        TRELM_CC_SET(InitialBandwidth, "System.UInt32"),
        TRELM_CC_SET(BandwidthPeakFactor, "System.Single"),
        TRELM_CC_SET(WebSocketReceiveBufferMaxSize, "System.UInt16"),
        TRELM_CC_SET(UdpSocketReceiveBufferMaxSize, "System.UInt32"),
        TRELM_ROW(TRELM_CC("SetSSLCertFilePath(System.String)"), Bind_ConnectionConfigInternal_SetSSLCertFilePath),
        TRELM_ROW(TRELM_CC("SetSSLPrivateKeyFilePath(System.String)"), Bind_ConnectionConfigInternal_SetSSLPrivateKeyFilePath),
        TRELM_ROW(TRELM_CC("SetSSLCAFilePath(System.String)"), Bind_ConnectionConfigInternal_SetSSLCAFilePath),
        TRELM_ROW(TRELM_CC("MakeChannelsSharedOrder(System.Byte[])"), Bind_ConnectionConfigInternal_MakeChannelsSharedOrder),
        TRELM_ROW(TRELM_HT("InternalCreate(TrelmEngine.Networking.ConnectionConfigInternal,System.Int32)"), Bind_HostTopologyInternal_InternalCreate),
        TRELM_ROW(TRELM_HT("InternalDestroy(System.IntPtr)"), Bind_HostTopologyInternal_InternalDestroy),
        TRELM_ROW(TRELM_HT("AddSpecialConnectionConfig(TrelmEngine.Networking.ConnectionConfigInternal)"), Bind_HostTopologyInternal_AddSpecialConnectionConfig),
        TRELM_HT_SET(ReceivedMessagePoolSize, "System.UInt16"),
        TRELM_HT_SET(SentMessagePoolSize, "System.UInt16"),
        TRELM_HT_SET(MessagePoolSizeGrowthFactor, "System.Single"),
        TRELM_ROW(TRELM_CS("InternalCreate(System.Int32,System.Int32,System.Int32,System.Int32,System.Single)"),
                  Bind_ConnectionSimulatorConfigInternal_InternalCreate),
        TRELM_ROW(TRELM_CS("InternalDestroy(System.IntPtr)"), Bind_ConnectionSimulatorConfigInternal_InternalDestroy),
        TRELM_ROW(TRELM_GC("InternalCreate()"), Bind_GlobalConfigInternal_InternalCreate),
        TRELM_ROW(TRELM_GC("InternalDestroy(System.IntPtr)"), Bind_GlobalConfigInternal_InternalDestroy),
        TRELM_GC_SET(ThreadAwakeTimeout, "System.UInt32"),
        TRELM_GC_SET(ReactorModel, "System.Byte"),
        TRELM_GC_SET(ReactorMaximumReceivedMessages, "System.UInt16"),
        TRELM_GC_SET(ReactorMaximumSentMessages, "System.UInt16"),
        TRELM_GC_SET(MaxPacketSize, "System.UInt16"),
        TRELM_GC_SET(MaxHosts, "System.UInt16"),
        TRELM_GC_SET(ThreadPoolSize, "System.Byte"),
        TRELM_GC_SET(MinTimerTimeout, "System.UInt32"),
        TRELM_GC_SET(MaxTimerTimeout, "System.UInt32"),
        TRELM_GC_SET(MinNetSimulatorTimeout, "System.UInt32"),
        TRELM_GC_SET(MaxNetSimulatorTimeout, "System.UInt32"),
    };
#undef TRELM_CC
#undef TRELM_HT
#undef TRELM_CS
#undef TRELM_GC
#undef TRELM_ROW
#undef TRELM_CC_SET
#undef TRELM_HT_SET
#undef TRELM_GC_SET

    const InternalCallBindingTable kTable = {"Runtime/Export/Networking/TransportConfigurationExport", kBindings, sizeof(kBindings) / sizeof(kBindings[0])};
}

const InternalCallBindingTable& GetTransportConfigurationBindings()
{
    return TransportConfigurationCalls::kTable;
}
