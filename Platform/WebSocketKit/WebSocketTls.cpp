#include "Platform/WebSocketKit/WebSocketTls.h"

#include <mutex>

namespace WebSocketKit
{
namespace
{
std::mutex s_Lock;
WebSocketTlsHooks s_Hooks;
bool s_Installed = false;
} // namespace

void SetTlsHooks(const WebSocketTlsHooks* hooks)
{
    std::lock_guard lock(s_Lock);
    s_Installed = hooks && hooks->wrap && hooks->read && hooks->write && hooks->close;
    s_Hooks = s_Installed ? *hooks : WebSocketTlsHooks{};
}

bool CurrentTlsHooks(WebSocketTlsHooks& hooks)
{
    std::lock_guard lock(s_Lock);
    hooks = s_Hooks;
    return s_Installed;
}
} // namespace WebSocketKit
