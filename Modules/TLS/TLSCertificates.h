#pragma once
// Certificate lists: the library's certificate chain (a list of parsed certificates, each keeping
// its DER bytes). A list reference is its first node, a certificate reference one node; an empty
// list is one node without certificate bytes. Lists live until their owner frees them.
#include "Modules/TLS/TLSTypes.h"

namespace TLS
{
// A null buffer returns the DER length; a buffer smaller than that raises 5 and returns 0.
uint64_t ExportCertificateDer(TLSCertificate* certificate, uint8_t* buffer, uint64_t size, TLSErrorState* es);
TLSCertificateList* GetCertificateListRef(TLSCertificateList* list, TLSErrorState* es);
// The invalid reference past the end (or for an empty list).
TLSCertificate* GetCertificateAt(TLSCertificateList* list, uint64_t index, TLSErrorState* es);
TLSCertificateList* CreateCertificateList(TLSErrorState* es);
void AppendCertificate(TLSCertificateList* list, TLSCertificate* certificate, TLSErrorState* es);
void AppendCertificateDer(TLSCertificateList* list, const uint8_t* bytes, uint64_t length, TLSErrorState* es);
// The number of certificates appended; see TLSPem.cpp.
uint64_t AppendCertificatesPem(TLSCertificateList* list, const char* text, uint64_t length, TLSErrorState* es);
void FreeCertificateList(TLSCertificateList* list);
// A new list of what the chain parser accepts of the DER bytes, or null.
TLSCertificateList* ParseCertificateList(const uint8_t* bytes, uint64_t length, TLSErrorState* es);
uint64_t GetCertificateCount(TLSCertificateList* list, TLSErrorState* es);
} // namespace TLS
