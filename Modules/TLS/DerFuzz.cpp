// libFuzzer target: DER bytes from outside as certificates and private keys. The first byte
// picks the reader: a chain of certificates (parsed, exported again and parsed back, then
// verified against itself as the CA list for a host), one certificate appended to a list, or a
// private key (with and without a password, exported and parsed back). Built with TRELM_FUZZ;
// run by tools/fuzz.
#include "Modules/TLS/TLSCertificates.h"
#include "Modules/TLS/TLSErrorState.h"
#include "Modules/TLS/TLSKeys.h"
#include "Modules/TLS/TLSVerify.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMainThreadMemory();
    return 0;
}

namespace
{
// Each certificate's DER exported (its size asked first) and appended to a second list.
void ExportEach(TLSCertificateList* list)
{
    TLSErrorState es = TLS::CreateErrorState();
    TLSCertificateList* again = TLS::CreateCertificateList(&es);
    const uint64_t count = TLS::GetCertificateCount(list, &es);
    for (uint64_t i = 0; i < count && i < 64; ++i)
    {
        TLSCertificate* certificate = TLS::GetCertificateAt(list, i, &es);
        const uint64_t size = TLS::ExportCertificateDer(certificate, nullptr, 0, &es);
        if (size == 0 || size > (1u << 20))
            continue;
        std::vector<uint8_t> der(size);
        if (TLS::ExportCertificateDer(certificate, der.data(), der.size(), &es) == size)
            TLS::AppendCertificateDer(again, der.data(), der.size(), &es);
    }
    TLS::FreeCertificateList(again);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0] % 3;
    // An exact-size copy: a read past the bytes is a heap overflow.
    const std::vector<uint8_t> der(data + 1, data + size);
    TLSErrorState es = TLS::CreateErrorState();
    if (mode == 0)
    {
        TLSCertificateList* list = TLS::ParseCertificateList(der.data(), der.size(), &es);
        if (list != nullptr)
        {
            ExportEach(list);
            TLSErrorState verify = TLS::CreateErrorState();
            TLS::VerifyWithExplicitCA(list, list, "localhost", 9, nullptr, nullptr, &verify);
            TLS::FreeCertificateList(list);
        }
    }
    else if (mode == 1)
    {
        TLSCertificateList* list = TLS::CreateCertificateList(&es);
        TLS::AppendCertificateDer(list, der.data(), der.size(), &es);
        ExportEach(list);
        TLS::FreeCertificateList(list);
    }
    else
    {
        for (const char* password : {static_cast<const char*>(nullptr), "test-password"})
        {
            TLSErrorState keyState = TLS::CreateErrorState();
            TLSKey* key = TLS::ParsePrivateKey(der.data(), der.size(), password, password != nullptr ? 13 : 0, &keyState);
            if (key == nullptr)
                continue;
            std::vector<uint8_t> out(TLS::kMaxPrivateKeyDer);
            const uint64_t written = TLS::ExportPrivateKeyDer(key, out.data(), out.size(), &keyState);
            TLS::FreeKey(key);
            if (written != 0)
            {
                out.resize(written);
                TLSErrorState back = TLS::CreateErrorState();
                TLS::FreeKey(TLS::ParsePrivateKey(out.data(), out.size(), nullptr, 0, &back));
            }
        }
    }
    return 0;
}
