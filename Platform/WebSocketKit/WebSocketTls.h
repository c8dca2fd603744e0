#pragma once
// The process-wide TLS hooks for wss (SetTlsHooks in WebSocketKit.h).
#include "Platform/WebSocketKit/WebSocketKit.h"

namespace WebSocketKit
{
// A copy of the installed hooks; false when none are.
bool CurrentTlsHooks(WebSocketTlsHooks& hooks);
}
