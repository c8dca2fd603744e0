/*
 * Fills, checks and copies the connection settings that scripts edit, and registers both classes
 * with the script type system. Single values are checked as they are set, while Validate checks
 * the fields that depend on each other. HostTopology calls Validate first and then the copying
 * New, so the settings it keeps are a checked snapshot. A channel's id is its position in
 * m_Channels; the code here only appends to that list, so ids already handed out stay valid. The
 * count getters treat a null list as empty, which lets a record made without a constructor be
 * copied or validated.
 */
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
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
// One shared-order group: a list of channel ids, not of ChannelSpec objects.
typedef Tarnix::List<uint8_t> ChannelGroup;


} // namespace

// Copies both fields by value, so the new channel shares nothing with its source. The copying Ctor
// of ConnectionConfig uses this for each channel.
void ChannelSpec::Ctor(ChannelSpec* source)
{
    if (source == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), Texts::kNullSource);
    m_Type = source->m_Type;
    m_BelongsSharedOrderChannel = source->m_BelongsSharedOrderChannel;
}

// Allocation and construction are separate steps in these classes: NewOf makes the object, and
// Ctor must run on it before it is handed out.
ChannelSpec* ChannelSpec::New(QosType type)
{
    ChannelSpec* channel = NewOf<ChannelSpec>();
    channel->Ctor(type);
    return channel;
}

// Sets the defaults of a fresh config, which pass Validate as they stand: 1440 is above the floor
// of 128, and the FragmentSize of 500 is below 1440 - 128 = 1312. The three certificate paths are
// not assigned here.
void ConnectionConfig::Ctor()
{
    m_PacketSize = 1440;
    m_FragmentSize = 500;
    m_ResendTimeout = 1200;
    m_DisconnectTimeout = 2000;
    m_ConnectTimeout = 2000;
    m_MinUpdateTimeout = 10;
    m_PingTimeout = 500;
    m_ReducedPingTimeout = 100;
    m_AllCostTimeout = 20;
    m_NetworkDropThreshold = 5;
    m_OverflowDropThreshold = 5;
    m_MaxConnectionAttempt = 10;
    m_AckDelay = 33;
    m_SendDelay = 10;
    m_MaxCombinedReliableMessageSize = 100;
    m_MaxCombinedReliableMessageCount = 10;
    m_MaxSentMessageQueueSize = 512;
    m_AcksType = ConnectionAcksType::Acks32;
    m_UsePlatformSpecificProtocols = false;
    // Zero means not chosen yet; the copying Ctor replaces it with a value worked out from the
    // packet size and update interval.
    m_InitialBandwidth = 0;
    m_BandwidthPeakFactor = 2.0f;
    m_WebSocketReceiveBufferMaxSize = 0;
    m_UdpSocketReceiveBufferMaxSize = 0;
    // References held by a collected object are stored through the collector and not by plain
    // assignment; a new reference field needs the same. Both lists must exist before AddChannel or
    // MakeChannelsSharedOrder is called, as those add to them without a null check.
    Tarnix::Collector::StoreReference(&m_Channels, Tarnix::List<ChannelSpec*>::New());
    Tarnix::Collector::StoreReference(&m_SharedOrderChannels, Tarnix::List<ChannelGroup*>::New());
}

// Copies the plain fields by value, shares the path strings, and rebuilds both lists. The source
// is only read, so its own InitialBandwidth stays 0 even when the copy gets a computed one.
void ConnectionConfig::Ctor(ConnectionConfig* source)
{
    if (source == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), Texts::kNullSource);
    m_PacketSize = source->m_PacketSize;
    m_FragmentSize = source->m_FragmentSize;
    m_ResendTimeout = source->m_ResendTimeout;
    m_DisconnectTimeout = source->m_DisconnectTimeout;
    m_ConnectTimeout = source->m_ConnectTimeout;
    m_MinUpdateTimeout = source->m_MinUpdateTimeout;
    m_PingTimeout = source->m_PingTimeout;
    m_ReducedPingTimeout = source->m_ReducedPingTimeout;
    m_AllCostTimeout = source->m_AllCostTimeout;
    m_NetworkDropThreshold = source->m_NetworkDropThreshold;
    m_OverflowDropThreshold = source->m_OverflowDropThreshold;
    m_MaxConnectionAttempt = source->m_MaxConnectionAttempt;
    m_AckDelay = source->m_AckDelay;
    m_SendDelay = source->m_SendDelay;
    m_MaxCombinedReliableMessageSize = source->m_MaxCombinedReliableMessageSize;
    m_MaxCombinedReliableMessageCount = source->m_MaxCombinedReliableMessageCount;
    m_MaxSentMessageQueueSize = source->m_MaxSentMessageQueueSize;
    m_AcksType = source->m_AcksType;
    m_UsePlatformSpecificProtocols = source->m_UsePlatformSpecificProtocols;
    // With the defaults the computed value is 1440 * 1000 / 10 = 144000, one full packet per
    // update interval, in bytes per second. The product cannot overflow: the largest 16-bit packet
    // size gives 65535000, which fits in 32 bits. A nonzero value is kept as it is.
    m_InitialBandwidth = source->m_InitialBandwidth;
    // A zero MinUpdateTimeout cannot be set, but a record made without a constructor holds one.
    if (m_InitialBandwidth == 0 && m_MinUpdateTimeout != 0)
        m_InitialBandwidth = uint32_t(m_PacketSize) * 1000u / m_MinUpdateTimeout;
    m_BandwidthPeakFactor = source->m_BandwidthPeakFactor;
    m_WebSocketReceiveBufferMaxSize = source->m_WebSocketReceiveBufferMaxSize;
    m_UdpSocketReceiveBufferMaxSize = source->m_UdpSocketReceiveBufferMaxSize;
    Tarnix::Collector::StoreReference(&m_SSLCertFilePath, source->m_SSLCertFilePath);
    Tarnix::Collector::StoreReference(&m_SSLPrivateKeyFilePath, source->m_SSLPrivateKeyFilePath);
    Tarnix::Collector::StoreReference(&m_SSLCAFilePath, source->m_SSLCAFilePath);
    // The new list is stored first because the loop adds through m_Channels. Channels go in by
    // position, so every id means the same in the copy as in the source.
    Tarnix::Collector::StoreReference(&m_Channels, Tarnix::List<ChannelSpec*>::New());
    for (int32_t i = 0; i < source->GetChannelCount(); ++i)
    {
        ChannelSpec* channel = NewOf<ChannelSpec>();
        // A null entry in the source's list raises NullReferenceException here, before New can
        // return the half-filled copy.
        channel->Ctor((*source->m_Channels)[i]);
        m_Channels->Add(channel);
    }
    Tarnix::Collector::StoreReference(&m_SharedOrderChannels, Tarnix::List<ChannelGroup*>::New());
    // Only the outer list is new. A group added to the source later does not reach this copy, but
    // ids changed inside an existing group do.
    for (int32_t i = 0; i < source->GetSharedOrderChannelCount(); ++i)
        m_SharedOrderChannels->Add((*source->m_SharedOrderChannels)[i]);
}

ConnectionConfig* ConnectionConfig::New()
{
    ConnectionConfig* config = NewOf<ConnectionConfig>();
    config->Ctor();
    return config;
}

ConnectionConfig* ConnectionConfig::New(ConnectionConfig* source)
{
    ConnectionConfig* config = NewOf<ConnectionConfig>();
    config->Ctor(source);
    return config;
}

// Changes nothing and raises on the first rule broken, so a config with several problems reports
// only the first in the order below.
void ConnectionConfig::Validate(ConnectionConfig* config)
{
    if (config == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), Texts::kNullConfig);
    if (config->m_PacketSize < kMinPacketSize)
        RaiseOutOfRange(Texts::kPacketSizeTooSmall + std::to_string(kMinPacketSize));
    // The difference is taken in signed 32 bits, and the check above keeps it from going negative.
    // With a PacketSize of 1440 a FragmentSize of 1311 passes and 1312 raises.
    if (int32_t(config->m_PacketSize) - kMinPacketSize <= int32_t(config->m_FragmentSize))
        RaiseOutOfRange(Texts::kFragmentSizeTooLarge + std::to_string(kMinPacketSize));
    if (config->GetChannelCount() >= kMaxChannels)
        RaiseOutOfRange(Texts::kTooManyChannels);
}

// Both checks come before the list is touched, so a raise leaves the existing channels as they
// were.
uint8_t ConnectionConfig::AddChannel(QosType value)
{
    if (GetChannelCount() >= kMaxChannels)
        RaiseOutOfRange(Texts::kChannelLimit);
    // Compared as a signed number because a caller can cast any integer to QosType; negative
    // values and those past kLastQosType are both refused.
    const int32_t type = int32_t(value);
    if (type < 0 || type > kLastQosType)
        RaiseOutOfRange(Texts::kUnknownQos + std::to_string(type));
    m_Channels->Add(ChannelSpec::New(value));
    // The count includes the new channel, so the first gets id 0 and the 256th gets 255, the
    // largest a uint8_t holds. One more would wrap round to 0, which the limit above prevents.
    return uint8_t(GetChannelCount() - 1);
}

// With three channels the valid ids are 0 to 2; with none, every id raises.
QosType ConnectionConfig::GetChannel(uint8_t index)
{
    if (index >= GetChannelCount())
        RaiseOutOfRange(Texts::kChannelIndex);
    return (*m_Channels)[index]->m_Type;
}

// The caller gets a list of its own, so changing the result does not alter the stored group.
Tarnix::List<uint8_t>* ConnectionConfig::GetSharedOrderChannels(uint8_t index)
{
    if (index >= GetSharedOrderChannelCount())
        RaiseOutOfRange(Texts::kSharedOrderIndex);
    ChannelGroup* group = (*m_SharedOrderChannels)[index];
    // The count only reserves room, as the ids are added one by one below. A null group gives an
    // empty list and not null.
    ChannelGroup* copy = ChannelGroup::New(group != nullptr ? group->Count() : 0);
    for (int32_t i = 0; group != nullptr && i < group->Count(); ++i)
        copy->Add((*group)[i]);
    return copy;
}

// Stores the caller's list itself, so ids the caller adds or removes afterwards change the group
// too.
void ConnectionConfig::MakeChannelsSharedOrder(Tarnix::List<uint8_t>* channelIndices)
{
    if (channelIndices == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "channelIndices is null");
    m_SharedOrderChannels->Add(channelIndices);
}

// Null counts as no channels, so loops and index checks built on this count never reach into a
// missing list.
int32_t ConnectionConfig::GetChannelCount()
{
    return m_Channels != nullptr ? m_Channels->Count() : 0;
}

int32_t ConnectionConfig::GetSharedOrderChannelCount()
{
    return m_SharedOrderChannels != nullptr ? m_SharedOrderChannels->Count() : 0;
}

// Zero is refused because this value is the divisor when a copy works out its InitialBandwidth.
void ConnectionConfig::SetMinUpdateTimeout(uint32_t value)
{
    if (value == 0)
        RaiseOutOfRange(Texts::kMinUpdateTimeoutZero);
    m_MinUpdateTimeout = value;
}

void ConnectionConfig::SetUsePlatformSpecificProtocols(bool value)
{
    // Only turning the option on depends on the platform; false is accepted everywhere. A raise
    // leaves the old setting in place.
    if (value && Application::GetPlatform() != 25)
        RaiseOutOfRange(Texts::kPlatformProtocols);
    m_UsePlatformSpecificProtocols = value;
}

// Ties each script-visible name to its C++ member. The strings are what scripts look up, so a C++
// member can be renamed freely but its string cannot. The static New functions are not registered;
// scripts construct through the .ctor entries.
void RegisterConnectionConfig(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef ConnectionConfig C;
    const char* const kNamespace = "TrelmEngine.Networking";
    constexpr uint16_t kStored = FieldAttributes::Private;
    // Ctor is overloaded, so Member with a signature picks the overload for each .ctor entry; a
    // bare &ChannelSpec::Ctor would be ambiguous.
    ClassBuilder<ChannelSpec>(image, kNamespace, "ChannelSpec", TypeAttributes::Public | TypeAttributes::Serializable)
        .Field("m_Type", &ChannelSpec::m_Type, kStored)
        .Field("m_BelongsSharedOrderChannel", &ChannelSpec::m_BelongsSharedOrderChannel, kStored)
        .Method(".ctor", Member<ChannelSpec, void()>(&ChannelSpec::Ctor), kConstructor)
        .Method(".ctor", Member<ChannelSpec, void(QosType)>(&ChannelSpec::Ctor), kConstructor)
        .Method(".ctor", Member<ChannelSpec, void(ChannelSpec*)>(&ChannelSpec::Ctor), kConstructor)
        .Method("get_QOS", &ChannelSpec::GetQos, kAccessor);
    // The script name does not always match the member: m_AckType is bound to m_AcksType. The two
    // channel lists are registered as Private, which is also the value of kStored.
    ClassBuilder<C>(image, kNamespace, "ConnectionConfig", TypeAttributes::Public | TypeAttributes::Serializable)
        .Field("m_PacketSize", &C::m_PacketSize, kStored)
        .Field("m_FragmentSize", &C::m_FragmentSize, kStored)
        .Field("m_ResendTimeout", &C::m_ResendTimeout, kStored)
        .Field("m_DisconnectTimeout", &C::m_DisconnectTimeout, kStored)
        .Field("m_ConnectTimeout", &C::m_ConnectTimeout, kStored)
        .Field("m_MinUpdateTimeout", &C::m_MinUpdateTimeout, kStored)
        .Field("m_PingTimeout", &C::m_PingTimeout, kStored)
        .Field("m_ReducedPingTimeout", &C::m_ReducedPingTimeout, kStored)
        .Field("m_AllCostTimeout", &C::m_AllCostTimeout, kStored)
        .Field("m_NetworkDropThreshold", &C::m_NetworkDropThreshold, kStored)
        .Field("m_OverflowDropThreshold", &C::m_OverflowDropThreshold, kStored)
        .Field("m_MaxConnectionAttempt", &C::m_MaxConnectionAttempt, kStored)
        .Field("m_AckDelay", &C::m_AckDelay, kStored)
        .Field("m_SendDelay", &C::m_SendDelay, kStored)
        .Field("m_MaxCombinedReliableMessageSize", &C::m_MaxCombinedReliableMessageSize, kStored)
        .Field("m_MaxCombinedReliableMessageCount", &C::m_MaxCombinedReliableMessageCount, kStored)
        .Field("m_MaxSentMessageQueueSize", &C::m_MaxSentMessageQueueSize, kStored)
        .Field("m_AckType", &C::m_AcksType, kStored)
        .Field("m_UsePlatformSpecificProtocols", &C::m_UsePlatformSpecificProtocols, kStored)
        .Field("m_InitialBandwidth", &C::m_InitialBandwidth, kStored)
        .Field("m_BandwidthPeakFactor", &C::m_BandwidthPeakFactor, kStored)
        .Field("m_WebSocketReceiveBufferMaxSize", &C::m_WebSocketReceiveBufferMaxSize, kStored)
        .Field("m_UdpSocketReceiveBufferMaxSize", &C::m_UdpSocketReceiveBufferMaxSize, kStored)
        .Field("m_SSLCertFilePath", &C::m_SSLCertFilePath, kStored)
        .Field("m_SSLPrivateKeyFilePath", &C::m_SSLPrivateKeyFilePath, kStored)
        .Field("m_SSLCAFilePath", &C::m_SSLCAFilePath, kStored)
        .Field("m_Channels", &C::m_Channels, FieldAttributes::Private)
        .Field("m_SharedOrderChannels", &C::m_SharedOrderChannels, FieldAttributes::Private)
        .Method(".ctor", Member<C, void()>(&C::Ctor), kConstructor)
        .Method(".ctor", Member<C, void(C*)>(&C::Ctor), kConstructor)
        .Method("Validate", &C::Validate)
        .Method("AddChannel", &C::AddChannel)
        .Method("GetChannel", &C::GetChannel)
        .Method("GetSharedOrderChannels", &C::GetSharedOrderChannels)
        .Method("MakeChannelsSharedOrder", &C::MakeChannelsSharedOrder)
        .Method("get_ChannelCount", &C::GetChannelCount, kAccessor)
        .Method("get_SharedOrderChannelCount", &C::GetSharedOrderChannelCount, kAccessor)
        .Method("get_Channels", &C::GetChannels, kAccessor)
        .Method("set_MinUpdateTimeout", &C::SetMinUpdateTimeout, kAccessor)
        .Method("set_UsePlatformSpecificProtocols", &C::SetUsePlatformSpecificProtocols, kAccessor);
}
} // namespace Networking
} // namespace TrelmEngine
