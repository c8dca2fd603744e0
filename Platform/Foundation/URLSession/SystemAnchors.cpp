#include "Platform/Foundation/URLSession/SystemAnchors.h"

#include <mbedtls/x509_crt.h>

#include <mutex>
#include <string>

namespace
{
struct AnchorState
{
    std::mutex lock;
    std::string path = URLSessionAnchors::kDefaultAnchorFile;
    std::shared_ptr<const mbedtls_x509_crt> anchors;
};

// Never freed: connection threads may still ask for it while the process exits.
AnchorState& State()
{
    static AnchorState* const s_State = new AnchorState();
    return *s_State;
}
} // namespace

std::shared_ptr<const mbedtls_x509_crt> URLSessionAnchors::Get()
{
    AnchorState& state = State();
    std::lock_guard hold(state.lock);
    if (state.anchors == nullptr)
    {
        auto* anchors = new mbedtls_x509_crt;
        mbedtls_x509_crt_init(anchors);
        // A bundle with a certificate the library cannot read keeps the ones it could.
        (void)mbedtls_x509_crt_parse_file(anchors, state.path.c_str());
        state.anchors = std::shared_ptr<const mbedtls_x509_crt>(anchors, [](const mbedtls_x509_crt* crt) {
            auto* owned = const_cast<mbedtls_x509_crt*>(crt);
            mbedtls_x509_crt_free(owned);
            delete owned;
        });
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
