#pragma once
// The internal calls of TrelmEngine.Networking.NetworkTransport: the transport's start and stop,
// hosts, connections, sending and receiving, relay and broadcast discovery, forwarded to the
// process's TNETManager. Every call that needs the running transport raises NullReferenceException
// "Before using the library you should call Init() and do not forget to call Shutdown()
// afterwards" before it converts an argument or changes anything. Byte arrays cross as temporary
// copies (ByteArrayMarshaller): a count to write above the array's length is cut to it, a count to
// send above it is refused with error 7. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetNetworkTransportBindings();
