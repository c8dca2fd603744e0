#pragma once
// The context's fields, for the module's own files and its tests.
#include "Modules/TLS/TLSTypes.h"

#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

struct TLSContext
{
    mbedtls_ssl_context ssl;
    mbedtls_ssl_config config;
    mbedtls_x509_crt ownChain;   // servers: a copy of the given chain
    mbedtls_pk_context ownKey;   // servers: a copy of the given key
    mbedtls_x509_crt clientCAChain;
    TLSCallbacks callbacks;
    char* hostName;              // clients: zero-terminated copy
    uint64_t hostNameLength;
    TLSCertificateCallback certificateCallback;
    void* certificateUserData;
    uint32_t verifyResult;
    TLSVerifyChainCallback verifyCallback;
    void* verifyUserData;
    TLSTraceCallback traceCallback;
    void* traceUserData;
    TLSErrorState receiveState;
    TLSErrorState sendState;
    bool handshakeDone;
    bool closed;
    bool server;
    bool clientAuthentication;
    bool certificateAsked;       // clients: the certificate callback ran for this handshake
    int* cipherSuites;           // zero-terminated
    int busy;                    // calls of this context in progress (callbacks may free it)
    bool freePending;            // freed from inside a callback: goes when the outermost call ends
};
