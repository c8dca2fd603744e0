#pragma once
// The store's review controller as the platform offers it: a class looked up by name at run time
// (absent on systems too old to have it) and its one class method, requestReview. The stand-in
// shows no prompt: each request is a service record ("StoreKit requestReview") and is counted.
// Whether a prompt would show is the system's decision, so nothing is answered. Any thread.

#include <cstdint>

class SKStoreReviewController
{
public:
    // The class, or null where the system lacks it (never on this host).
    static const SKStoreReviewController* LookUpClass();

    static void requestReview();

    // Requests taken since the process started or the last reset.
    static uint64_t GetRequestCount();
    static void ResetRequestCount();
};
