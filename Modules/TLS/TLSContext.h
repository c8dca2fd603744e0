#pragma once
// TLS 1.0-1.2 connections: one client or server endpoint whose bytes travel through the caller's
// read and write callbacks (a callback raises 0x100001 to say "retry later"). One thread at a time.
#include "Modules/TLS/TLSTypes.h"

namespace TLS
{
TLSContext* CreateServerContext(TLSProtocolRange range, TLSCallbacks callbacks, TLSCertificateList* chain, TLSKey* key, TLSErrorState* es);
TLSContext* CreateClientContext(TLSProtocolRange range, TLSCallbacks callbacks, const char* hostName, uint64_t hostNameLength, TLSErrorState* es);
// Servers: request a client certificate and verify it against list (no name check); the result
// reports the outcome. Clients: nothing.
void RequireClientAuthentication(TLSContext* context, TLSCertificateList* list, TLSErrorState* es);
void SetCertificateCallback(TLSContext* context, TLSCertificateCallback callback, void* userData, TLSErrorState* es);
// Handshake states and messages (the library's level 2: never key material or record dumps).
void SetTraceCallback(TLSContext* context, TLSTraceCallback callback, void* userData, TLSErrorState* es);
void SetVerifyCallback(TLSContext* context, TLSVerifyChainCallback callback, void* userData, TLSErrorState* es);
void SetSupportedCipherSuites(TLSContext* context, const uint32_t* suites, uint64_t count, TLSErrorState* es);
uint32_t GetCipherSuite(TLSContext* context, TLSErrorState* es);
// 0, 1 or 2; 3 for none.
uint32_t GetProtocol(TLSContext* context, TLSErrorState* es);
// Runs handshake steps until done, would-block or failure; the verify result.
uint32_t ProcessHandshake(TLSContext* context, TLSErrorState* es);
uint32_t GetVerifyResult(TLSContext* context, TLSErrorState* es);
uint64_t Read(TLSContext* context, uint8_t* buffer, uint64_t length, TLSErrorState* es);
uint64_t Write(TLSContext* context, const uint8_t* data, uint64_t length, TLSErrorState* es);
void NotifyClose(TLSContext* context, TLSErrorState* es);
void FreeContext(TLSContext* context);
// Handshake done and not closed; else raises 1, 4 or 10.
bool CheckEstablished(TLSContext* context, TLSErrorState* es);
} // namespace TLS
