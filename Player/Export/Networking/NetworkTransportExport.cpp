/*
 * Exposes the network transport to script code as a flat set of internal calls. Most of them
 * follow one path: fetch the running manager or raise, turn script wrappers, strings and byte
 * arrays into native arguments, forward to the manager, and convert the result back. Operational
 * failures travel through the error byte that the caller supplies, while a missing manager or a
 * missing required configuration raises an exception. Outgoing arrays are checked against the
 * stated size and refused, whereas receive buffers are clamped and copied back. Start-up installs
 * the script delegates before the manager is made, and shut-down releases them after it is gone.
 */
#include "Player/Export/Networking/NetworkTransportExport.h"

#include "Modules/TNET/TNETManager.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/ByteArrayMarshaller.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Player/Export/Networking/NetworkTransportCallbacks.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstdint>

#define TRELM_LOG_SOURCE "Runtime/Export/Networking/NetworkTransportExport"

using Marshalling::ByteArrayMarshaller;
using Marshalling::ScriptingBool;
using Marshalling::StringArgument;

namespace NetworkTransportCalls
{
    constexpr uint8_t kErrorMessageTooLong = 7;

    // Fetched anew by each call and not kept, since Cleanup can remove the manager between two
    // calls. The dereference at the end relies on the raise not returning.
    TNETManager& Get()
    {
        TNETManager* manager = TNETManager::Get();
        if (manager == nullptr)
            Scripting::RaiseNullReferenceException("Before using the library you should call Init() and do not forget to call Shutdown() afterwards");
        return *manager;
    }

    // The cast is unchecked: the caller names T, and it must be the type the wrapper's record
    // really has. A null result is left to the caller, which may treat it as a default or as an
    // error.
    template<class T>
    const T* RecordOrNull(ScriptingObjectPtr wrapper)
    {
        return static_cast<const T*>(Marshalling::GetHandleBackedPtr(wrapper));
    }

    // For configurations the operation cannot do without. The parameter name goes into the
    // exception, so pass the name the script method uses.
    template<class T>
    const T& RecordOrRaise(ScriptingObjectPtr wrapper, const char* parameter)
    {
        const T* record = RecordOrNull<T>(wrapper);
        if (record == nullptr)
            Scripting::RaiseManagedException(Scripting::CreateArgumentNullException(parameter));
        return *record;
    }

    // A count the operation would read beyond the array: refused, nothing sent. A null array is
    // the operation's to refuse.
    bool RefuseBeyondArray(ScriptingArrayPtr buffer, const ByteArrayMarshaller& bytes, int size, uint8_t* error)
    {
        // A null array counts as not refused, so the call goes on to the manager with whatever
        // pointer and size the caller passes.
        if (buffer == nullptr || bytes.Fits(size))
            return false;
        // For example, a size of 12 with an array of 10 bytes logs both numbers, sets the error to
        // 7 and returns true, and the caller then returns 0. The error byte is written here on
        // refusal alone; otherwise it is left for the manager to fill.
        TRELM_ERROR("Message size %d is larger than the buffer of %d bytes", size, bytes.Length());
        *error = kErrorMessageTooLong;
        return true;
    }

    // ---- Life cycle ------------------------------------------------------------------------------

    void Bind_NetworkTransport_InitializeClass() { TNETManager::InitializeClass(); }

    // A disposed configuration (zero handle) starts with the defaults.
    void Bind_NetworkTransport_InitializeClassWithConfig(ScriptingObjectPtr config)
    {
        const TNET::GlobalConfig* record = RecordOrNull<TNET::GlobalConfig>(config);
        // Must come before Install: a running manager's thread reads the installed delegates
        // without a lock, so they may not be rewritten now. A second initialisation is therefore
        // ignored without an error.
        if (TNETManager::Get() != nullptr)
            return;
        if (record == nullptr)
        {
            // This path does not go through Install, so delegates that scripts have set stay
            // pending and are not connected to this manager.
            TNETManager::InitializeClass();
            return;
        }
        // Install writes trampoline addresses into the configuration. Working on a copy keeps them
        // out of the script's own record, which could be used again for a later manager.
        TNET::GlobalConfig copy = *record;
        // Done before the manager exists, because its thread may call back as soon as it starts.
        NetworkTransportCallbacks::Install(copy);
        TNETManager::InitializeClassWithConfig(copy);
    }

    // Asks the class directly instead of going through Get, so scripts can call it before
    // initialisation without an exception.
    ScriptingBool Bind_NetworkTransport_IsStartedInternal() { return TNETManager::IsStarted() ? 1 : 0; }

    // The delegates stay while the manager runs on (a refused shut-down from its own thread).
    void Bind_NetworkTransport_Cleanup()
    {
        // The manager goes first and the delegates second; in the other order its thread could
        // call through a handle that was already released.
        TNETManager::Cleanup();
        if (TNETManager::Get() == nullptr)
            NetworkTransportCallbacks::Release();
    }

    // Changes the pending delegate alone. A manager that is already running keeps the one it
    // started with, and the new one takes effect at the next initialisation with a configuration.
    void Bind_NetworkTransport_SetNetworkEventAvailableCallback(ScriptingObjectPtr action)
    {
        ScriptingExceptionPtr exception = nullptr;
        NetworkTransportCallbacks::SetNetworkEventAvailable(action);
        Marshalling::RaiseIfSet(exception);
    }

    // Follows the same rule as the event callback: stored now, used by the next manager that is
    // made with a configuration.
    void Bind_NetworkTransport_SetConnectionReadyForSendCallback(ScriptingObjectPtr action)
    {
        ScriptingExceptionPtr exception = nullptr;
        NetworkTransportCallbacks::SetConnectionReadyForSend(action);
        Marshalling::RaiseIfSet(exception);
    }

    // A static call that needs no running manager, unlike the calls below that go through Get.
    void Bind_NetworkTransport_SetMulticastLock(ScriptingBool enabled) { TNETManager::SetMulticastLock(Marshalling::BoolArgument(enabled)); }

    int32_t Bind_NetworkTransport_GetMaxPacketSize() { return Get().GetMaxPacketSize(); }

    void Bind_NetworkTransport_SetPacketStat(int32_t direction, int32_t packetStatId, int32_t numMsgs, int32_t numBytes)
    {
        Get().SetPacketStat(direction, packetStatId, numMsgs, numBytes);
    }

    // ---- Hosts -----------------------------------------------------------------------------------

    // The simulated delays have no use on this platform.
    int32_t Bind_NetworkTransport_AddHostInternal(ScriptingObjectPtr topology, ScriptingStringPtr ip, int32_t port, int32_t /*minTimeout*/, int32_t /*maxTimeout*/)
    {
        // Fetched before the arguments are looked at, so a call made too early reports the missing
        // initialisation even when its topology is null as well.
        TNETManager& manager = Get();
        const TNET::HostTopology& record = RecordOrRaise<TNET::HostTopology>(topology, "topology");
        // A named local, so the converted text lives until AddHost returns; the pointer taken from
        // it must not be used beyond that.
        StringArgument address(ip);
        return manager.AddHost(&record, address.ToCStringOrNull(), port);
    }

    int32_t Bind_NetworkTransport_AddWsHostInternal(ScriptingObjectPtr topology, ScriptingStringPtr ip, int32_t port)
    {
        TNETManager& manager = Get();
        const TNET::HostTopology* record = RecordOrNull<TNET::HostTopology>(topology);
        // Raises a null-reference exception with its own text, where AddHostInternal raises an
        // argument exception for the same mistake. Scripts can tell the two apart, so do not merge
        // this with RecordOrRaise.
        if (record == nullptr)
            Scripting::RaiseNullReferenceException("topology is not defined");
        StringArgument address(ip);
        return manager.AddWsHost(record, address.ToCStringOrNull(), port);
    }

    // The native bool is turned into an explicit 1 or 0, as in the other calls that return
    // ScriptingBool.
    ScriptingBool Bind_NetworkTransport_RemoveHost(int32_t hostId) { return Get().RemoveHost(hostId) ? 1 : 0; }

    // ---- Connections -----------------------------------------------------------------------------

    int32_t Bind_NetworkTransport_Connect(int32_t hostId, ScriptingStringPtr address, int32_t port, int32_t exceptionConnectionId, uint8_t* error)
    {
        // The address and the error pointer are passed on without checks here; judging them is
        // left to the manager.
        TNETManager& manager = Get();
        StringArgument text(address);
        return manager.Connect(hostId, text.ToCStringOrNull(), port, exceptionConnectionId, error);
    }

    int32_t Bind_NetworkTransport_ConnectWithSimulatorInternal(int32_t hostId, ScriptingStringPtr address, int32_t port, int32_t exceptionConnectionId,
                                                               uint8_t* error, ScriptingObjectPtr conf)
    {
        TNETManager& manager = Get();
        // The simulator settings are required, so a null or disposed wrapper raises before any
        // connection is attempted. The reference points into the wrapper's record and is used for
        // this one call.
        const TNET::ConnectionSimulatorConfig& simulator = RecordOrRaise<TNET::ConnectionSimulatorConfig>(conf, "conf");
        StringArgument text(address);
        return manager.ConnectWithSimulator(hostId, text.ToCStringOrNull(), port, exceptionConnectionId, error, &simulator);
    }

    int32_t Bind_NetworkTransport_Internal_ConnectEndPoint(int32_t hostId, ScriptingArrayPtr sockAddrStorage, int32_t sockAddrStorageLen,
                                                           int32_t exceptionConnectionId, uint8_t* error)
    {
        TNETManager& manager = Get();
        ByteArrayMarshaller bytes(sockAddrStorage);
        // The stated length is limited to the array, so a caller that overstates it does not make
        // the manager read past the end. Sending differs: there an oversized count is refused.
        return manager.ConnectSockAddr(hostId, bytes.ToNative(), bytes.Clamp(sockAddrStorageLen), exceptionConnectionId, error);
    }

    ScriptingBool Bind_NetworkTransport_Disconnect(int32_t hostId, int32_t connectionId, uint8_t* error)
    {
        return Get().Disconnect(hostId, connectionId, error) ? 1 : 0;
    }

    int32_t Bind_NetworkTransport_GetCurrentRTT(int32_t hostId, int32_t connectionId, uint8_t* error)
    {
        return Get().GetCurrentRTT(hostId, connectionId, error);
    }

    ScriptingStringPtr Bind_NetworkTransport_GetConnectionInfo(int32_t hostId, int32_t connectionId, int32_t* port, uint64_t* network, uint16_t* dstNode,
                                                               uint8_t* error)
    {
        // The port passes through a local that starts at 0, so the script's variable receives 0 if
        // the manager does not set one. The network, node and error pointers go straight to the
        // manager, which writes into the caller's variables itself.
        int nativePort = 0;
        const core::string address = Get().GetConnectionInfo(hostId, connectionId, &nativePort, network, dstNode, error);
        *port = nativePort;
        // The native string is a local copy, so it is still valid here, after the manager call has
        // ended.
        return Marshalling::StringResult(address);
    }

    // ---- Sending and receiving -------------------------------------------------------------------

    ScriptingBool Bind_NetworkTransport_SendWrapper(int32_t hostId, int32_t connectionId, int32_t channelId, ScriptingArrayPtr buffer, int32_t size,
                                                    uint8_t* error)
    {
        TNETManager& manager = Get();
        ByteArrayMarshaller bytes(buffer);
        // Refused and not clamped: a shortened message would reach the other side looking
        // complete. After this check the size is passed on unchanged.
        if (RefuseBeyondArray(buffer, bytes, size, error))
            return 0;
        return manager.Send(hostId, connectionId, channelId, bytes.ToNative(), size, error) ? 1 : 0;
    }

    int32_t Bind_NetworkTransport_PopData(int32_t* hostId, int32_t* connectionId, int32_t* channelId, ScriptingArrayPtr buffer, int32_t bufferSize,
                                          int32_t* receivedSize, uint8_t* error)
    {
        // Checked before the marshaller is made, so a missing manager raises with no buffer to
        // clean up.
        TNETManager& manager = Get();
        int32_t type;
        // Declared outside the block along with the type, because both are needed after the
        // marshaller is gone.
        ScriptingExceptionPtr exception;
        {
            // The inner block ends the marshaller's life before anything is raised, so its
            // destructor has run by the time RaiseIfSet may leave the function.
            ByteArrayMarshaller bytes(buffer);
            // The capacity offered is the smaller of the stated size and the array's length, so
            // the manager is not told of room that does not exist.
            type = manager.PopData(hostId, connectionId, channelId, bytes.ToNative(), bytes.Clamp(bufferSize), receivedSize, error);
            // Copies the received bytes into the script array. A failure comes back as a value,
            // which allows the raise to wait until the block has closed.
            exception = bytes.CopyBack();
        }
        // If this raises, the event has already been taken from the manager and the output
        // variables may have been written, so calling again does not return the same event.
        Marshalling::RaiseIfSet(exception);
        return type;
    }

    // Differs from PopData in that the host is chosen by the caller and passed by value; the
    // buffer and the exception follow the same order of steps.
    int32_t Bind_NetworkTransport_PopDataFromHost(int32_t hostId, int32_t* connectionId, int32_t* channelId, ScriptingArrayPtr buffer, int32_t bufferSize,
                                                  int32_t* receivedSize, uint8_t* error)
    {
        TNETManager& manager = Get();
        int32_t type;
        ScriptingExceptionPtr exception;
        {
            ByteArrayMarshaller bytes(buffer);
            type = manager.PopDataFromHost(hostId, connectionId, channelId, bytes.ToNative(), bytes.Clamp(bufferSize), receivedSize, error);
            exception = bytes.CopyBack();
        }
        // Raised after the block for the same reason as in PopData: the marshaller must be
        // finished with the array first.
        Marshalling::RaiseIfSet(exception);
        return type;
    }

    // ---- Relay -----------------------------------------------------------------------------------

    void Bind_NetworkTransport_ConnectAsNetworkHostInternal(int32_t hostId, ScriptingStringPtr address, int32_t port, uint64_t network, uint64_t source,
                                                            uint16_t node, uint8_t* error)
    {
        // There is no return value, so a script learns of a failure through the error byte alone.
        TNETManager& manager = Get();
        StringArgument text(address);
        manager.ConnectAsNetworkHost(hostId, text.ToCStringOrNull(), port, network, source, node, error);
    }

    int32_t Bind_NetworkTransport_ReceiveRelayEventFromHostInternal(int32_t hostId, uint8_t* error) { return Get().PopRelayHostData(hostId, error); }

    int32_t Bind_NetworkTransport_ConnectToNetworkPeerInternal(int32_t hostId, ScriptingStringPtr address, int32_t port, int32_t exceptionConnectionId,
                                                               int32_t relaySlotId, uint64_t network, uint64_t source, uint16_t node, int32_t bytesPerSecond,
                                                               float bucketSizeFactor, uint8_t* error)
    {
        TNETManager& manager = Get();
        StringArgument text(address);
        // The network and source ids have the same 64-bit type, and the slot, port and exception
        // ids are all 32-bit, so a swapped pair would compile without a warning. Keep the order in
        // step with the signature in the table.
        return manager.ConnectToNetworkPeer(hostId, text.ToCStringOrNull(), port, exceptionConnectionId, relaySlotId, network, source, node, bytesPerSecond,
                                            bucketSizeFactor, error);
    }

    // ---- Broadcast discovery ---------------------------------------------------------------------

    ScriptingBool Bind_NetworkTransport_StartBroadcastDiscoveryWithData(int32_t hostId, int32_t broadcastPort, int32_t key, int32_t version, int32_t subversion,
                                                                        ScriptingArrayPtr buffer, int32_t size, int32_t timeout, uint8_t* error)
    {
        TNETManager& manager = Get();
        ByteArrayMarshaller bytes(buffer);
        // Uses the same rule as SendWrapper: a size beyond the array returns 0 with the error set,
        // and no broadcast is started.
        if (RefuseBeyondArray(buffer, bytes, size, error))
            return 0;
        return manager.StartBroadcastDiscovery(hostId, broadcastPort, key, version, subversion, bytes.ToNative(), size, timeout, error) ? 1 : 0;
    }

    ScriptingBool Bind_NetworkTransport_StartBroadcastDiscoveryWithoutData(int32_t hostId, int32_t broadcastPort, int32_t key, int32_t version,
                                                                           int32_t subversion, int32_t timeout, uint8_t* error)
    {
        // Shares the manager call with the variant above and passes a null pointer and length 0
        // for the payload, so there is no array to marshal or check.
        return Get().StartBroadcastDiscovery(hostId, broadcastPort, key, version, subversion, nullptr, 0, timeout, error) ? 1 : 0;
    }

    void Bind_NetworkTransport_StopBroadcastDiscovery() { Get().StopBroadcastDiscovery(); }

    void Bind_NetworkTransport_SetBroadcastCredentials(int32_t hostId, int32_t key, int32_t version, int32_t subversion, uint8_t* error)
    {
        Get().SetBroadcastCredentials(hostId, key, version, subversion, error);
    }

    ScriptingStringPtr Bind_NetworkTransport_GetBroadcastConnectionInfo(int32_t hostId, int32_t* port, uint8_t* error)
    {
        // Starts at 0 for the same reason as in GetConnectionInfo: the script's port is assigned
        // whether or not the manager finds one.
        int nativePort = 0;
        const core::string address = Get().GetBroadcastConnectionInfo(hostId, &nativePort, error);
        *port = nativePort;
        return Marshalling::StringResult(address);
    }

    // Receives as PopData does, with a clamped capacity, a copy back and a delayed raise, but
    // returns nothing: the length and the outcome arrive through the two pointers.
    void Bind_NetworkTransport_GetBroadcastConnectionMessageInternal(int32_t hostId, ScriptingArrayPtr buffer, int32_t bufferSize, int32_t* receivedSize,
                                                                     uint8_t* error)
    {
        TNETManager& manager = Get();
        ScriptingExceptionPtr exception;
        {
            ByteArrayMarshaller bytes(buffer);
            manager.GetBroadcastConnectionMessage(hostId, bytes.ToNative(), bytes.Clamp(bufferSize), receivedSize, error);
            exception = bytes.CopyBack();
        }
        Marshalling::RaiseIfSet(exception);
    }

// Adjacent string literals join at compile time, so "GetMaxPacketSize()" becomes
// "TrelmEngine.Networking.NetworkTransport::GetMaxPacketSize()".
#define TRELM_NT(signature) "TrelmEngine.Networking.NetworkTransport::" signature
// Pastes the short name onto the common prefix, so GetMaxPacketSize refers to
// Bind_NetworkTransport_GetMaxPacketSize. The commas inside a signature do not split the macro's
// arguments, because they are within a string literal.
#define TRELM_ROW(signature, function) {TRELM_NT(signature), BindingFunction(&Bind_NetworkTransport_##function)}
    // The signature text lists the script types in order: System.Byte& stands for a uint8_t
    // pointer, System.Byte[] for a script array, and `1 or `2 gives the number of type arguments
    // of a generic delegate. The compiler does not compare the text with the C++ parameters, so a
    // changed parameter list must be edited in both places.
    const InternalCallBinding kBindings[] = {
        TRELM_ROW("InitializeClass()", InitializeClass),
        TRELM_ROW("InitializeClassWithConfig(TrelmEngine.Networking.GlobalConfigInternal)", InitializeClassWithConfig),
        TRELM_ROW("AddHostInternal(TrelmEngine.Networking.HostTopologyInternal,System.String,System.Int32,System.Int32,System.Int32)", AddHostInternal),
        TRELM_ROW("AddWsHostInternal(TrelmEngine.Networking.HostTopologyInternal,System.String,System.Int32)", AddWsHostInternal),
        TRELM_ROW("ConnectAsNetworkHostInternal(System.Int32,System.String,System.Int32,System.UInt64,System.UInt64,System.UInt16,System.Byte&)",
                  ConnectAsNetworkHostInternal),
        TRELM_ROW("ReceiveRelayEventFromHostInternal(System.Int32,System.Byte&)", ReceiveRelayEventFromHostInternal),
        TRELM_ROW("ConnectToNetworkPeerInternal(System.Int32,System.String,System.Int32,System.Int32,System.Int32,System.UInt64,System.UInt64,System.UInt16,"
                  "System.Int32,System.Single,System.Byte&)",
                  ConnectToNetworkPeerInternal),
        TRELM_ROW("GetCurrentRTT(System.Int32,System.Int32,System.Byte&)", GetCurrentRTT),
        TRELM_ROW("GetConnectionInfo(System.Int32,System.Int32,System.Int32&,System.UInt64&,System.UInt16&,System.Byte&)", GetConnectionInfo),
        TRELM_ROW("GetMaxPacketSize()", GetMaxPacketSize),
        TRELM_ROW("RemoveHost(System.Int32)", RemoveHost),
        TRELM_ROW("IsStartedInternal()", IsStartedInternal),
        TRELM_ROW("Connect(System.Int32,System.String,System.Int32,System.Int32,System.Byte&)", Connect),
        TRELM_ROW("ConnectWithSimulatorInternal(System.Int32,System.String,System.Int32,System.Int32,System.Byte&,"
                  "TrelmEngine.Networking.ConnectionSimulatorConfigInternal)",
                  ConnectWithSimulatorInternal),
        TRELM_ROW("Disconnect(System.Int32,System.Int32,System.Byte&)", Disconnect),
        TRELM_ROW("Internal_ConnectEndPoint(System.Int32,System.Byte[],System.Int32,System.Int32,System.Byte&)", Internal_ConnectEndPoint),
        TRELM_ROW("SendWrapper(System.Int32,System.Int32,System.Int32,System.Byte[],System.Int32,System.Byte&)", SendWrapper),
        TRELM_ROW("PopData(System.Int32&,System.Int32&,System.Int32&,System.Byte[],System.Int32,System.Int32&,System.Byte&)", PopData),
        TRELM_ROW("PopDataFromHost(System.Int32,System.Int32&,System.Int32&,System.Byte[],System.Int32,System.Int32&,System.Byte&)", PopDataFromHost),
        TRELM_ROW("SetPacketStat(System.Int32,System.Int32,System.Int32,System.Int32)", SetPacketStat),
        TRELM_ROW("SetNetworkEventAvailableCallback(TrelmEngine.Events.TrelmAction`1<System.Int32>)", SetNetworkEventAvailableCallback),
        TRELM_ROW("Cleanup()", Cleanup),
        TRELM_ROW("SetConnectionReadyForSendCallback(TrelmEngine.Events.TrelmAction`2<System.Int32,System.Int32>)", SetConnectionReadyForSendCallback),
        TRELM_ROW("StartBroadcastDiscoveryWithData(System.Int32,System.Int32,System.Int32,System.Int32,System.Int32,System.Byte[],System.Int32,System.Int32,"
                  "System.Byte&)",
                  StartBroadcastDiscoveryWithData),
        TRELM_ROW("StartBroadcastDiscoveryWithoutData(System.Int32,System.Int32,System.Int32,System.Int32,System.Int32,System.Int32,System.Byte&)",
                  StartBroadcastDiscoveryWithoutData),
        TRELM_ROW("StopBroadcastDiscovery()", StopBroadcastDiscovery),
        TRELM_ROW("SetBroadcastCredentials(System.Int32,System.Int32,System.Int32,System.Int32,System.Byte&)", SetBroadcastCredentials),
        TRELM_ROW("GetBroadcastConnectionInfo(System.Int32,System.Int32&,System.Byte&)", GetBroadcastConnectionInfo),
        TRELM_ROW("SetMulticastLock(System.Boolean)", SetMulticastLock),
        TRELM_ROW("GetBroadcastConnectionMessageInternal(System.Int32,System.Byte[],System.Int32,System.Int32&,System.Byte&)", GetBroadcastConnectionMessageInternal),
    };
#undef TRELM_NT
#undef TRELM_ROW

    // The count is worked out from the array, so adding a row above is enough to include it.
    const InternalCallBindingTable kTable = {"Runtime/Export/Networking/NetworkTransportExport", kBindings, sizeof(kBindings) / sizeof(kBindings[0])};
}

// Defined outside the namespace to match its declaration, and returns a reference to static data
// that the caller must not free.
const InternalCallBindingTable& GetNetworkTransportBindings()
{
    return NetworkTransportCalls::kTable;
}
