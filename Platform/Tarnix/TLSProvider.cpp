/*
 * Holds one process-wide pointer in an atomic, so setter and getter need no lock.
 */
#include "Platform/Tarnix/TLSProvider.h"

#include <atomic>

namespace Tarnix
{
namespace
{
std::atomic<const void*> s_TLSInterface{nullptr};
}

void SetTLSInterface(const void* table)
{
    s_TLSInterface.store(table);
}

const void* GetTLSInterface()
{
    return s_TLSInterface.load();
}
} // namespace Tarnix
