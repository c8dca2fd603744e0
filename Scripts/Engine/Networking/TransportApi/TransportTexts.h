#pragma once
// The transport script API's fixed texts: exception messages (their numbers are appended as
// decimal text) and log lines. One table, so the tests and the code read the same words.

namespace TrelmEngine
{
namespace Networking
{
namespace TransportTexts
{
inline constexpr const char* kNullConfig = "config is null";
inline constexpr const char* kNullTopology = "topology is null";
inline constexpr const char* kNullSource = "source is null";
inline constexpr const char* kNullEndPoint = "endPoint is null";
inline constexpr const char* kNullBuffer = "buffer is null";
inline constexpr const char* kPacketSizeTooSmall = "PacketSize should be >= ";
inline constexpr const char* kFragmentSizeTooLarge = "FragmentSize should be < PacketSize - ";
inline constexpr const char* kTooManyChannels = "Channels number should be less than 256";
inline constexpr const char* kChannelLimit = "Channels number should be less than 256";
inline constexpr const char* kUnknownQos = "requested qos type doesn't exist: ";
inline constexpr const char* kChannelIndex = "requested index greater than maximum channels count";
inline constexpr const char* kSharedOrderIndex = "requested index greater than maximum shared order channels count";
inline constexpr const char* kMinUpdateTimeoutZero = "Minimal update timeout should be > 0";
inline constexpr const char* kPlatformProtocols = "Platform specific protocols are not supported on this platform";
inline constexpr const char* kNativePacketSize = "PacketSize is too small for the native transport";
inline constexpr const char* kCertPath = "SSLCertFilePath cannot be stored, error ";
inline constexpr const char* kPrivateKeyPath = "SSLPrivateKeyFilePath cannot be stored, error ";
inline constexpr const char* kCAPath = "SSLCAFilePath cannot be stored, error ";
inline constexpr const char* kConnectionsTooFew = "maxDefaultConnections should be > 0";
inline constexpr const char* kConnectionsTooMany = "maxDefaultConnections should be < 65535";
inline constexpr const char* kSpecialConfigId = "special configuration index is out of range";
inline constexpr const char* kThreadAwakeTimeoutZero = "Minimal thread awake timeout should be > 0";
inline constexpr const char* kThreadPoolSizeRange = "Worker thread pool size should be >= 1 && < 254 (for server only)";
inline constexpr const char* kThreadPoolSizeWarning = "Worker thread pool size can be > 1 only for server platforms: Win, OSX or Linux";
inline constexpr const char* kDefaultPacketSize = "Default config: packet size should be less than packet size defined in global config: ";
inline constexpr const char* kSpecialPacketSizeStart = "Special config ";
inline constexpr const char* kSpecialPacketSizeEnd = ": packet size should be less than packet size defined in global config: ";
inline constexpr const char* kWebSocketPortStart = "Port ";
inline constexpr const char* kWebSocketPortEnd = " is already in use";
inline constexpr const char* kDiscoverySizeStart = "Size: ";
inline constexpr const char* kDiscoverySizeEnd = " is greater than buffer length: ";
inline constexpr const char* kDiscoverySizeZero = "Cannot broadcast an empty message; pass a null buffer to broadcast without data";
inline constexpr const char* kEndPointType = "Endpoint type is not supported by the transport: ";
inline constexpr const char* kEndPointSize = "Endpoint serialized size must be 16";
inline constexpr const char* kEndPointLength = "Endpoint's serialized length byte must equal its size";
inline constexpr const char* kEndPointFamily = "Endpoint must be an IPv4 address (family 2)";
inline constexpr const char* kEndPointNativeRefused =
    "Native socket-address endpoints are not accepted on this platform: a script value cannot name native memory";
// Where IsPortInUse probes when no address is given.
inline constexpr const char* kDefaultProbeAddress = "127.0.0.1";
} // namespace TransportTexts
} // namespace Networking
} // namespace TrelmEngine
