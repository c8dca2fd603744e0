/*
 * Drops one reference and destroys the handler when the last one goes.
 */
#include "Modules/TrelmWebRequest/Public/CertificateHandler.h"

#include "Runtime/Allocator/MemoryManager.h"

void CertificateHandler::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TRELM_DELETE(this, kMemWebRequest);
}
