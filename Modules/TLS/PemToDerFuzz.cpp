// PEM text of any bytes through the decoder and the certificate appender.
#include "Modules/TLS/TLSCertificates.h"
#include "Modules/TLS/TLSErrorState.h"
#include "Modules/TLS/TLSPem.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMainThreadMemory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // An exact-size copy: a read past the text is a heap overflow.
    std::vector<char> text(data, data + size);
    std::vector<uint8_t> out(size);
    TLSErrorState es = TLS::CreateErrorState();
    TLS::PemToDer(out.data(), out.size(), text.data(), text.size(), &es);
    es = TLS::CreateErrorState();
    TLSCertificateList* list = TLS::CreateCertificateList(&es);
    TLS::AppendCertificatesPem(list, text.data(), text.size(), &es);
    TLS::FreeCertificateList(list);
    return 0;
}
