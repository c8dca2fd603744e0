/*
 * Runs a callback through a plain function pointer and context, logging a managed exception; other
 * C++ exception types pass through.
 */
#include "Scripts/Game/Services/Vendor/VendorCallbacks.h"

#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/Debug.h"

namespace Game::VendorDetail
{
void LogRaised(void (*call)(void*), void* context)
{
    try
    {
        call(context);
    }
    catch (const Tarnix::ManagedException& failure)
    {
        TrelmEngine::Debug::LogException(failure.GetException());
    }
}
} // namespace Game::VendorDetail
