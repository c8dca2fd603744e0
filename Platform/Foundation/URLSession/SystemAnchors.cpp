#include "Platform/Foundation/URLSession/SystemAnchors.h"

#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <mutex>
#include <string>

namespace
{
struct AnchorState
{
    std::mutex lock;
    std::string path = URLSessionAnchors::kDefaultAnchorFile;
    std::shared_ptr<x509_store_st> anchors;
};

// Never freed: connection threads may still ask for it while the process exits.
AnchorState& State()
{
    static AnchorState* const s_State = new AnchorState();
    return *s_State;
}
} // namespace

std::shared_ptr<x509_store_st> URLSessionAnchors::Get()
{
    AnchorState& state = State();
    std::lock_guard hold(state.lock);
    if (state.anchors == nullptr)
    {
        X509_STORE* store = X509_STORE_new();
        if (store == nullptr)
            return nullptr;
        // A file that cannot be read leaves the store empty: it vouches for nothing.
        (void)X509_STORE_load_file(store, state.path.c_str());
        ERR_clear_error();
        state.anchors = std::shared_ptr<x509_store_st>(store, &X509_STORE_free);
    }
    return state.anchors;
}

void URLSessionAnchors::SetAnchorFileForTests(const char* path)
{
    AnchorState& state = State();
    std::lock_guard hold(state.lock);
    state.path = path != nullptr ? path : kDefaultAnchorFile;
    state.anchors = nullptr;
}
