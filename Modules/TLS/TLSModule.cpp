/*
 * Publishes the module's operations table when the module is loaded and withdraws it at unload.
 * The published pointer doubles as the loaded flag, so a repeated load or unload does nothing.
 */
#include "Modules/TLS/TLSModule.h"

#include "Modules/TLS/Linux/X509VerifyLinux.h"
#include "Modules/TLS/MbedtlsInit.h"
#include "Modules/TLS/TLSGlobalState.h"
#include "Modules/TLS/TLSInterface.h"
#include "Platform/Tarnix/TLSProvider.h"

namespace
{
const void* InterfaceSlot()
{
    return Tarnix::GetTLSInterface();
}
} // namespace

const ModuleDescriptor kTLSModule = {.name = "TLS",
                                     .linkedRank = 21,
                                     .load = &RegisterTLSModule,
                                     .unload = &CleanupTLSModule,
                                     .interfaceSlot = &InterfaceSlot};

void RegisterTLSModule()
{
    if (Tarnix::GetTLSInterface() != nullptr)
        return;
    // Threading is set up before the table is published, so no caller can reach the library
    // through the table earlier.
    TLS::InitializeThreading();
    Tarnix::SetTLSInterface(&TLS::GetInterface());
}

void CleanupTLSModule()
{
    if (Tarnix::GetTLSInterface() == nullptr)
        return;
    // The table goes first so that no new call finds it. Threading goes last, because freeing the
    // shared generator can still need the library's locks.
    Tarnix::SetTLSInterface(nullptr);
    TLS::DestroyGlobalState();
    X509VerifyLinux::ReleaseAnchors();
    TLS::CleanupThreading();
}
