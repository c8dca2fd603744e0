/*
 * Counts review requests in an atomic counter and passes each on to the service recorder; the
 * lookup returns the address of one constant object.
 */
#include "Platform/StoreKit/SKStoreReviewController.h"

#include "Platform/ServiceKit/ServiceRecorder.h"

#include <atomic>

namespace
{
std::atomic<uint64_t> s_Requests{0};
const SKStoreReviewController s_Class;
} // namespace

const SKStoreReviewController* SKStoreReviewController::LookUpClass()
{
    return &s_Class;
}

void SKStoreReviewController::requestReview()
{
    // Relaxed order is enough, as the counter guards no other data.
    s_Requests.fetch_add(1, std::memory_order_relaxed);
    ServiceKit::RecordServiceCall("StoreKit", "requestReview");
}

uint64_t SKStoreReviewController::GetRequestCount()
{
    return s_Requests.load(std::memory_order_relaxed);
}

void SKStoreReviewController::ResetRequestCount()
{
    s_Requests.store(0, std::memory_order_relaxed);
}
