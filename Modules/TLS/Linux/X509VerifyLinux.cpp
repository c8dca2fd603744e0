#include "Modules/TLS/Linux/X509VerifyLinux.h"

#include "Modules/TLS/TLSCertificates.h"
#include "Modules/TLS/TLSErrorState.h"
#include "Modules/TLS/TLSVerify.h"
#include "Runtime/Threads/Mutex.h"

#include <cstdio>
#include <memory>
#include <string>

namespace X509VerifyLinux
{
namespace
{
// Shared, so a verification in progress keeps the list it started with while the path changes
// or the module cleans up, and runs without the lock (its callback may verify again).
using AnchorList = std::shared_ptr<TLSCertificateList>;

struct Anchors
{
    Mutex lock;
    std::string path = kDefaultAnchorFile;
    AnchorList list;
    uint64_t reads = 0;
};

// Never destroyed: freeing the list at exit could outlive the memory manager. Clean-up frees
// the list itself (ReleaseAnchors).
Anchors& GetAnchors()
{
    static Anchors* anchors = new Anchors();
    return *anchors;
}

bool ReadFile(const std::string& path, std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char block[16384];
    for (size_t got; (got = std::fread(block, 1, sizeof(block), file)) > 0;)
        text.append(block, got);
    bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// The anchor list, read on first use; null when the file gives no certificate. Blocks the
// library rejects are left out (a bundle may hold forms it does not parse).
AnchorList LoadAnchors(Anchors& anchors)
{
    if (anchors.list != nullptr)
        return anchors.list;
    ++anchors.reads;
    std::string text;
    if (!ReadFile(anchors.path, text) || text.empty())
        return nullptr;
    TLSErrorState es = TLS::CreateErrorState();
    TLSCertificateList* list = TLS::CreateCertificateList(&es);
    TLSErrorState appended = TLS::CreateErrorState();
    if (TLS::AppendCertificatesPem(list, text.data(), text.size(), &appended) == 0)
    {
        TLS::FreeCertificateList(list);
        return nullptr;
    }
    anchors.list = AnchorList(list, &TLS::FreeCertificateList);
    return anchors.list;
}
} // namespace

uint32_t VerifyChain(TLSCertificateList* chain, const char* hostName, uint64_t hostNameLength,
                     TLSVerifyCertificateCallback callback, void* userData, TLSErrorState* es)
{
    if (TLSIsInvalid(chain))
        TLS::RaiseError(es, kTLSErrorInvalidArgument);
    if (!TLS::IsClean(es))
        return kTLSVerifyFatal;
    if (TLS::GetCertificateCount(chain, es) == 0)
    {
        TLS::RaiseError(es, kTLSErrorInvalidFormat);
        return kTLSVerifyFatal;
    }
    AnchorList trusted;
    {
        Anchors& anchors = GetAnchors();
        Mutex::AutoLock lock(anchors.lock);
        trusted = LoadAnchors(anchors);
    }
    if (trusted == nullptr)
    {
        TLS::RaiseError(es, kTLSErrorInternal);
        return kTLSVerifyFatal;
    }
    return TLS::VerifyWithExplicitCA(chain, trusted.get(), hostName, hostNameLength, callback, userData, es);
}

void SetAnchorFileForTests(const char* path)
{
    Anchors& anchors = GetAnchors();
    Mutex::AutoLock lock(anchors.lock);
    anchors.path = path != nullptr ? path : kDefaultAnchorFile;
    anchors.list.reset();
}

uint64_t GetAnchorReadCount()
{
    Anchors& anchors = GetAnchors();
    Mutex::AutoLock lock(anchors.lock);
    return anchors.reads;
}

void ReleaseAnchors()
{
    Anchors& anchors = GetAnchors();
    Mutex::AutoLock lock(anchors.lock);
    anchors.list.reset();
}
} // namespace X509VerifyLinux

namespace TLS
{
uint32_t VerifyWithDefaultCA(TLSCertificateList* chain, const char* hostName, uint64_t hostNameLength,
                             TLSVerifyCertificateCallback callback, void* userData, TLSErrorState* es)
{
    return X509VerifyLinux::VerifyChain(chain, hostName, hostNameLength, callback, userData, es);
}
} // namespace TLS
