/*
 * Finds games on the local network through the transport layer's broadcasts: one side announces a
 * text, the other collects the announcements it hears, one for each sender. Prepare has to run
 * first, as it makes the buffers, the map of heard hosts and the topology that StartAnnouncing and
 * StartListening use. A component does one of the two at a time, guarded by discoveryHostId and
 * isStarted, until StopDiscovery resets it. While listening, Update drains the host and passes
 * each broadcast to TakeAnnouncement. With fromManager set, the text carries the network manager's
 * address and port, and a click in the panel joins that host as a client.
 */
#include "Scripts/Engine/Networking/Components/NetworkDiscovery.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Networking/Components/ComponentTexts.h"
#include "Scripts/Engine/Networking/Components/NetworkManager.h"
#include "Scripts/Engine/Networking/Components/PanelWidgets.h"
#include "Scripts/Engine/Networking/Transport/ITransportLayer.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Transport/TransportLayerSlot.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"
#include "Scripts/Engine/Networking/TransportApi/NetworkTransport.h"
#include "Scripts/Engine/Networking/TransportApi/TransportTypes.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <cstring>
#include <string>
#include <vector>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
constexpr int32_t kMaxTextLength = NetworkDiscovery::kBufferSize;

// Reads the text up to its first zero byte, as only the character pointer is passed on.
Tarnix::String* Text(const std::string& text)
{
    return Tarnix::String::New(text.c_str());
}

// A port text as the decimal number 1 to 65,535 it must be, or 0.
int32_t PortOf(const std::u16string& text)
{
    // Five digits at most keep the sum at 99,999 or below, so it can't overflow however long the
    // received text is.
    if (text.empty() || text.size() > 5)
        return 0;
    int32_t port = 0;
    for (char16_t unit : text)
    {
        if (unit < u'0' || unit > u'9')
            return 0;
        // "7777" grows as 7, 77, 777, 7777. Leading zeros are accepted: "00080" gives 80.
        port = port * 10 + (unit - u'0');
    }
    // "0" and "65536" both end as 0, the same answer as for text that is no number.
    return port >= 1 && port <= 65535 ? port : 0;
}

std::vector<std::u16string> SplitAtColons(Tarnix::String* text)
{
    // Starts with one empty part, so there is always one part more than there are colons: empty
    // text gives one empty part, and "a::b" gives "a", "" and "b".
    std::vector<std::u16string> parts(1);
    for (int32_t i = 0; i < text->GetLength(); ++i)
    {
        const char16_t unit = text->GetChars()[i];
        if (unit == u':')
            parts.emplace_back();
        else
            parts.back().push_back(unit);
    }
    return parts;
}

bool SameAscii(const std::u16string& text, const char* ascii)
{
    // Compares the whole text, length included, and case matters. Each char is widened by itself,
    // so the second argument must be plain ASCII.
    return text == std::u16string(ascii, ascii + std::strlen(ascii));
}
} // namespace

// Sets the fields whose starting value is not zero. Key, version and subversion have to be equal
// on the announcing and the listening side, and -1 in discoveryHostId means that no host is open.
void NetworkDiscovery::Ctor()
{
    announcePort = kDefaultPort;
    announceKey = ComponentTexts::kDiscoveryKey;
    announceVersion = 1;
    announceSubVersion = 1;
    announceIntervalMs = 1000;
    Tarnix::Collector::Store(&announceText, Text(ComponentTexts::kDiscoveryDefaultText));
    panelVisible = true;
    discoveryHostId = -1;
}

// Writes each UTF-16 unit low byte first, whatever the machine's byte order: 'A' (0x0041) becomes
// 41 00 and the euro sign (0x20AC) becomes AC 20. Null text gives an empty array, not null.
Tarnix::ArrayOf<uint8_t>* NetworkDiscovery::TextToBytes(Tarnix::String* text)
{
    const int32_t units = text != nullptr ? text->GetLength() : 0;
    auto* bytes = NetLog::Made(Tarnix::ArrayOf<uint8_t>::New(units * 2));
    for (int32_t i = 0; i < units; ++i)
    {
        const char16_t unit = text->GetChars()[i];
        bytes->Data()[2 * i] = static_cast<uint8_t>(unit & 0xFF);
        bytes->Data()[2 * i + 1] = static_cast<uint8_t>(unit >> 8);
    }
    return bytes;
}

// The reverse of TextToBytes: AC 20 is read as 0xAC | 0x20 << 8 = 0x20AC. Null bytes give an empty
// string. An odd count raises, so code that handles received bytes has to test the length first,
// as TakeAnnouncement and ReadManagerAnnouncement do.
Tarnix::String* NetworkDiscovery::BytesToText(Tarnix::ArrayOf<uint8_t>* bytes)
{
    const int32_t count = bytes != nullptr ? bytes->GetLength() : 0;
    if (count % 2 != 0)
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), ComponentTexts::kDiscoveryOddBytes);
    std::u16string units(static_cast<size_t>(count / 2), u'\0');
    for (int32_t i = 0; i < count / 2; ++i)
        units[i] = static_cast<char16_t>(bytes->Data()[2 * i] | (bytes->Data()[2 * i + 1] << 8));
    return NetLog::Made(Tarnix::String::NewUtf16(units.data(), static_cast<int32_t>(units.size())));
}

void NetworkDiscovery::SetAnnounceText(Tarnix::String* text)
{
    Tarnix::Collector::Store(&announceText, text);
    // The bytes are remade together with the text, because StartAnnouncing sends outBytes and
    // never looks at announceText.
    Tarnix::Collector::Store(&outBytes, TextToBytes(text));
    // With fromManager set, the next Prepare writes the manager's address over this text if there
    // is a manager; hence the warning.
    if (fromManager)
        NetLog::Warning(ComponentTexts::kDiscoveryTextReplaced);
}

// Makes everything a start needs and may start at once. True means that the preparation ran; a
// start that fails reports it in the log and does not change this result.
bool NetworkDiscovery::Prepare()
{
    if (announceText != nullptr && announceText->GetLength() >= kMaxTextLength)
    {
        NetLog::Error(ComponentTexts::kDiscoveryTextTooLong + std::to_string(kMaxTextLength));
        return false;
    }
    ITransportLayer* layer = TransportLayerSlot::Get();
    if (!layer->IsStarted())
        layer->Init();
    NetworkManager* manager = NetworkManager::GetCurrent();
    // Without a current manager the text set before stays and is announced as it is.
    if (fromManager && Object::op_Implicit(manager))
    {
        // Builds marker:address:port, the three parts that ReadManagerAnnouncement expects back.
        std::string text = ComponentTexts::kDiscoveryMarker;
        text += ":";
        text += Tarnix::Utf8Of(manager->hostAddress);
        text += ":";
        text += std::to_string(manager->connectionPort);
        Tarnix::Collector::Store(&announceText, Text(text));
        NetLog::Info(ComponentTexts::kDiscoveryAnnounceText + text);
    }
    // Comes after the manager's text is in place, or the old text would be sent.
    Tarnix::Collector::Store(&outBytes, TextToBytes(announceText));
    // This buffer also serves as the sign that Prepare has run: StartListening and the panel test
    // it for null.
    Tarnix::Collector::Store(&inBytes, NetLog::Made(Tarnix::ArrayOf<uint8_t>::New(kBufferSize)));
    Tarnix::Collector::Store(&heardHosts, NetLog::Made(HeardHosts::New()));
    ConnectionConfig* config = ConnectionConfig::New();
    config->AddChannel(QosType::Reliable);
    Tarnix::Collector::Store(&discoveryTopology, HostTopology::New(config, 1));
    // The two flags are set in advance by whoever wants Prepare to start. If both are set and
    // announcing succeeds, the listening start finds the host open and only warns.
    if (isAnnouncer)
        StartAnnouncing();
    if (isListener)
        StartListening();
    return true;
}

bool NetworkDiscovery::StartAnnouncing()
{
    if (discoveryHostId != -1 || isStarted)
    {
        NetLog::Warning(ComponentTexts::kDiscoveryAlreadyStarted);
        return false;
    }
    ITransportLayer* layer = TransportLayerSlot::Get();
    // Opened with port 0, because an announcer needs no fixed port of its own. announcePort is
    // where the announcement goes, and it is the port StartListening opens.
    discoveryHostId = layer->AddHost(discoveryTopology, 0, nullptr);
    if (discoveryHostId == -1)
    {
        NetLog::Error(ComponentTexts::kDiscoveryNoHost);
        return false;
    }
    NetworkTransport::SetMulticastLock(true);
    uint8_t error = 0;
    if (layer->StartBroadcastDiscovery(discoveryHostId, announcePort, announceKey, announceVersion, announceSubVersion, outBytes, outBytes->GetLength(),
                                       announceIntervalMs, error))
    {
        // The flags are set only after the layer has accepted the broadcast, so a failed start
        // leaves isStarted false and another try is possible.
        isStarted = true;
        isAnnouncer = true;
        TRELM_NETLOG_DEBUG(ComponentTexts::kDiscoveryAnnouncing);
        // Keeps the announcing object alive across scene loads; destroying it would end the
        // announcement through OnDestroy.
        Object::DontDestroyOnLoad(GetGameObject());
        return true;
    }
    // The host came from the layer: the layer takes it back.
    layer->RemoveHost(discoveryHostId);
    discoveryHostId = -1;
    NetLog::Error(ComponentTexts::kDiscoveryAnnounceFailed + std::to_string(error));
    return false;
}

bool NetworkDiscovery::StartListening()
{
    if (discoveryHostId != -1 || isStarted)
    {
        NetLog::Warning(ComponentTexts::kDiscoveryAlreadyStarted);
        return false;
    }
    // Without the buffer Update would never receive anything. StopDiscovery drops it, so Prepare
    // has to run again before listening restarts.
    if (inBytes == nullptr)
    {
        NetLog::Error(ComponentTexts::kDiscoveryNotPrepared);
        return false;
    }
    ITransportLayer* layer = TransportLayerSlot::Get();
    discoveryHostId = layer->AddHost(discoveryTopology, announcePort, nullptr);
    if (discoveryHostId == -1)
    {
        NetLog::Error(ComponentTexts::kDiscoveryNoHost);
        return false;
    }
    NetworkTransport::SetMulticastLock(true);
    uint8_t error = 0;
    // Given after the host exists, since they are set for that host: they are the key and versions
    // an announcer passes to StartBroadcastDiscovery.
    layer->SetBroadcastCredentials(discoveryHostId, announceKey, announceVersion, announceSubVersion, error);
    isStarted = true;
    isListener = true;
    TRELM_NETLOG_DEBUG(ComponentTexts::kDiscoveryListening);
    return true;
}

// Puts the component back to where it was before Prepare, apart from the text, its bytes and the
// topology. Calling it with nothing running changes nothing and only logs.
void NetworkDiscovery::StopDiscovery()
{
    if (discoveryHostId == -1)
    {
        NetLog::Error(ComponentTexts::kDiscoveryNotStarted);
        return;
    }
    if (!isStarted)
    {
        Debug::LogWarning(Text(ComponentTexts::kDiscoveryNotStarted));
        return;
    }
    ITransportLayer* layer = TransportLayerSlot::Get();
    // The broadcast is stopped while its host still exists; the host is removed after it.
    if (isAnnouncer)
        layer->StopBroadcastDiscovery();
    layer->RemoveHost(discoveryHostId);
    NetworkTransport::SetMulticastLock(false);
    discoveryHostId = -1;
    isStarted = false;
    isAnnouncer = false;
    isListener = false;
    // Dropping the buffer and the map also ends a running Update loop and makes TakeAnnouncement
    // ignore what still arrives.
    Tarnix::Collector::Store(&inBytes, static_cast<Tarnix::ArrayOf<uint8_t>*>(nullptr));
    Tarnix::Collector::Store(&heardHosts, static_cast<HeardHosts*>(nullptr));
    TRELM_NETLOG_DEBUG(ComponentTexts::kDiscoveryStopped);
}

void NetworkDiscovery::Update()
{
    // An announcer does not read its host; only a listener has announcements to take.
    if (discoveryHostId == -1 || isAnnouncer)
        return;
    ITransportLayer* layer = TransportLayerSlot::Get();
    // Both conditions are tested again after each event, because OnHostHeard can run script code
    // that calls StopDiscovery and so closes the host and drops the buffer.
    while (discoveryHostId != -1 && inBytes != nullptr)
    {
        int32_t connectionId = 0, channelId = 0, received = 0;
        uint8_t error = 0;
        const TransportEventType event = layer->ReceiveFromHost(discoveryHostId, connectionId, channelId, inBytes, kBufferSize, received, error);
        // Nothing means the queue is empty, and the loop ends for this frame. Other events that
        // are no broadcast are taken off the queue and skipped.
        if (event == TransportEventType::Nothing)
            return;
        if (event != TransportEventType::BroadcastEvent)
            continue;
        // The same buffer is filled again for each message, so what is kept of it must be copied
        // before the next round.
        layer->GetBroadcastConnectionMessage(discoveryHostId, inBytes, kBufferSize, received, error);
        Tarnix::String* address = nullptr;
        int32_t port = 0;
        layer->GetBroadcastConnectionInfo(discoveryHostId, address, port, error);
        TakeAnnouncement(address, inBytes, received);
    }
}

// Checks what came from the network before storing it. Count is the number of bytes received,
// which is usually less than the buffer's length, and only that many bytes are used.
void NetworkDiscovery::TakeAnnouncement(Tarnix::String* sender, Tarnix::ArrayOf<uint8_t>* bytes, int32_t count)
{
    if (sender == nullptr || heardHosts == nullptr || count < 0 || count > bytes->GetLength())
        return;
    // Text is two bytes a unit: an odd count is not an announcement.
    if (count % 2 != 0)
    {
        TRELM_NETLOG_DEBUG(ComponentTexts::kDiscoveryOddAnnouncement + Tarnix::Utf8Of(sender));
        return;
    }
    // The limit holds for new senders only: when the map is full, a host already in it can still
    // renew its entry, and a new one is left out.
    if (!heardHosts->ContainsKey(sender) && heardHosts->Count() >= kMaxHeardHosts)
    {
        TRELM_NETLOG_DEBUG(ComponentTexts::kDiscoveryTooManyHosts + Tarnix::Utf8Of(sender));
        return;
    }
    HeardBroadcast* heard = WireObjects::NewOf<HeardBroadcast>();
    Tarnix::Collector::Store(&heard->senderAddress, sender);
    // A copy of exactly the received length: the buffer is overwritten by the next message and may
    // hold the rest of an earlier, longer one.
    auto* payload = NetLog::Made(Tarnix::ArrayOf<uint8_t>::New(count));
    if (count > 0)
        std::memcpy(payload->Data(), bytes->Data(), static_cast<size_t>(count));
    Tarnix::Collector::Store(&heard->payload, payload);
    // One entry for each address: a repeated announcement replaces the one before, so the map
    // holds the latest payload.
    heardHosts->Set(sender, heard);
    // Called last, when the entry is already in the map, so an override that looks there finds it.
    OnHostHeard(sender, BytesToText(payload));
}

// Takes marker:address:port apart. On false the address is null and the port 0. True tells only
// that the form is right: the port is still 0 when its text is no valid number, and the caller has
// to test it.
bool NetworkDiscovery::ReadManagerAnnouncement(Tarnix::ArrayOf<uint8_t>* payload, Tarnix::String*& address, int32_t& port)
{
    address = nullptr;
    port = 0;
    if (payload == nullptr || payload->GetLength() % 2 != 0)
        return false;
    const std::vector<std::u16string> parts = SplitAtColons(BytesToText(payload));
    // Exactly three parts, so a text with a colon more or less is refused, as is a text set by
    // hand without the marker.
    if (parts.size() != 3 || !SameAscii(parts[0], ComponentTexts::kDiscoveryMarker))
        return false;
    address = NetLog::Made(Tarnix::String::NewUtf16(parts[1].data(), static_cast<int32_t>(parts[1].size())));
    port = PortOf(parts[2]);
    return true;
}

// Does nothing for null, which OnGUI passes when no button was clicked.
void NetworkDiscovery::JoinHeardHost(HeardBroadcast* heard)
{
    if (!fromManager || heard == nullptr)
        return;
    Tarnix::String* address = nullptr;
    int32_t port = 0;
    NetworkManager* manager = NetworkManager::GetCurrent();
    // A manager that already has a client is left alone, so a second click can't change the
    // address under a running connection.
    if (!ReadManagerAnnouncement(heard->payload, address, port) || !Object::op_Implicit(manager) || manager->clientPeer != nullptr)
        return;
    if (port == 0)
    {
        NetLog::Warning(ComponentTexts::kDiscoveryBadPort + Tarnix::Utf8Of(heard->senderAddress));
        return;
    }
    // Address and port are stored first, because BeginClient takes no arguments and is to connect
    // to what the manager holds.
    Tarnix::Collector::Store(&manager->hostAddress, address);
    manager->connectionPort = port;
    manager->BeginClient();
}

void NetworkDiscovery::OnDestroy()
{
    ITransportLayer* layer = TransportLayerSlot::Get();
    // An announcer has to end its broadcast before its host goes. A listener has just the host to
    // remove, below.
    if (isAnnouncer && isStarted && discoveryHostId != -1)
    {
        layer->StopBroadcastDiscovery();
        layer->RemoveHost(discoveryHostId);
    }
    if (isListener)
    {
        if (!isStarted)
            return;
        if (discoveryHostId != -1)
            layer->RemoveHost(discoveryHostId);
    }
    if (isStarted)
        NetworkTransport::SetMulticastLock(false);
}

void NetworkDiscovery::OnGUI()
{
    if (!panelVisible)
        return;
    const float x = static_cast<float>(panelOffsetX + 10);
    const float top = static_cast<float>(panelOffsetY);
    if (Application::GetPlatform() == kUnsupportedPlatform)
    {
        PanelWidgets::Box(Rect{x, top + 40, 200, 20}, Text(ComponentTexts::kDiscoveryUnsupported));
        return;
    }
    // No buffer means not prepared, or stopped since, and then the Prepare button is all there is
    // to show.
    if (inBytes == nullptr)
    {
        if (PanelWidgets::Button(Rect{x, top + 40, 200, 20}, Text(ComponentTexts::kDiscoveryPrepareButton)))
            Prepare();
        return;
    }
    const char* state = isListener ? ComponentTexts::kDiscoveryStateListening : isAnnouncer ? ComponentTexts::kDiscoveryStateAnnouncing : ComponentTexts::kDiscoveryStateIdle;
    PanelWidgets::Label(Rect{x, top + 40, 200, 20}, Text(std::string(ComponentTexts::kDiscoveryState) + state));
    if (isStarted)
    {
        // After a stop in this same pass the map is gone, which the null test below catches.
        if (PanelWidgets::Button(Rect{x, top + 64, 200, 20}, Text(ComponentTexts::kDiscoveryStopButton)))
            StopDiscovery();
        if (heardHosts == nullptr)
            return;
        // The buttons act after the walk: a click may start a client whose callbacks change the map.
        HeardBroadcast* clicked = nullptr;
        int32_t k = 0;
        for (HeardHosts::Entry& entry : *heardHosts)
        {
            // Rows are 24 apart, starting at 108 below the offset: the third host (k = 2) is drawn
            // at top + 156.
            if (PanelWidgets::Button(Rect{x, top + 108 + 24.0f * k, 200, 20}, Text(ComponentTexts::kDiscoveryHostButton + Tarnix::Utf8Of(entry.m_Key))))
                clicked = entry.m_Value;
            ++k;
        }
        JoinHeardHost(clicked);
        return;
    }
    // Both buttons are drawn on each pass, even after a click on the first. A second start would
    // be refused by the checks in StartListening.
    if (PanelWidgets::Button(Rect{x, top + 64, 200, 20}, Text(ComponentTexts::kDiscoveryAnnounceButton)))
        StartAnnouncing();
    if (PanelWidgets::Button(Rect{x, top + 88, 200, 20}, Text(ComponentTexts::kDiscoveryListenButton)))
        StartListening();
}

// Makes both classes known to scripts under the names given as text; these strings have to change
// together with whatever looks a member up by name. The settings carry SerializeField and are
// saved although private, while the running state is marked NotSerialized, so a loaded component
// never starts with an old host id or flag.
void RegisterNetworkDiscovery(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef NetworkDiscovery S;
    ClassBuilder<HeardBroadcast>(image, WireObjects::kNamespace, "HeardBroadcast")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("senderAddress", &HeardBroadcast::senderAddress)
        .Field("payload", &HeardBroadcast::payload);
    ClassBuilder<S>(image, WireObjects::kNamespace, "NetworkDiscovery")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("announcePort", &S::announcePort, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("announceKey", &S::announceKey, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("announceVersion", &S::announceVersion, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("announceSubVersion", &S::announceSubVersion, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("announceIntervalMs", &S::announceIntervalMs, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("fromManager", &S::fromManager, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("announceText", &S::announceText, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("panelVisible", &S::panelVisible, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("panelOffsetX", &S::panelOffsetX, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("panelOffsetY", &S::panelOffsetY, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("discoveryHostId", &S::discoveryHostId, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("isStarted", &S::isStarted, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("isAnnouncer", &S::isAnnouncer, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("isListener", &S::isListener, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("outBytes", &S::outBytes, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("inBytes", &S::inBytes, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("discoveryTopology", &S::discoveryTopology, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("heardHosts", &S::heardHosts, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Constructor<&S::Ctor>()
        .Method("OnHostHeard", &S::OnHostHeard, kOverride)
        .Method("Prepare", &S::Prepare)
        .Method("StartAnnouncing", &S::StartAnnouncing)
        .Method("StartListening", &S::StartListening)
        .Method("StopDiscovery", &S::StopDiscovery)
        .Method("TextToBytes", &S::TextToBytes)
        .Method("BytesToText", &S::BytesToText)
        .Method("ReadManagerAnnouncement", &S::ReadManagerAnnouncement)
        .Method("set_announceText", &S::SetAnnounceText, kAccessor)
        .Method("Update", &S::Update, MethodAttributes::Private)
        .Method("OnDestroy", &S::OnDestroy, MethodAttributes::Private)
        .Method("OnGUI", &S::OnGUI, MethodAttributes::Private);
}
} // namespace Networking
} // namespace TrelmEngine
