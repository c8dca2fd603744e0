#pragma once
// The script delegates behind the transport's two callbacks (a host has events; a connection can
// send again). Scripts set them at any time; a manager made afterwards with a configuration calls
// the ones set then, on the "TNET" thread, attached to the script runtime. A delegate's exception
// is logged and goes no further. The handles are released when the manager is gone.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

namespace TNET
{
    struct GlobalConfig;
}

namespace NetworkTransportCallbacks
{
    // Replaces the delegate (null clears it). Any thread.
    void SetNetworkEventAvailable(ScriptingObjectPtr action);
    void SetConnectionReadyForSend(ScriptingObjectPtr action);

    // Before the manager is made from config: the delegates set now become the ones its thread
    // calls, and config's callbacks their trampolines (a callback without a delegate stays).
    void Install(TNET::GlobalConfig& config);
    // After the manager is gone (its thread joined): every handle released.
    void Release();
}
