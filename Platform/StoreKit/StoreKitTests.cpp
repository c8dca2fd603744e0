// The review controller stand-in: present, and every request recorded and counted, from any
// thread.
#include "Platform/ServiceKit/ServiceRecorder.h"
#include "Platform/StoreKit/SKStoreReviewController.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

TEST(StoreKitTests, EachRequestIsOneRecordAndCounted)
{
    ASSERT_NE(nullptr, SKStoreReviewController::LookUpClass());
    // The counter is shared by the whole process, so it starts from zero here.
    SKStoreReviewController::ResetRequestCount();
    ServiceKit::KeepServiceRecords(true);
    SKStoreReviewController::requestReview();
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] { SKStoreReviewController::requestReview(); });
    // After the joins all five requests, one direct and four from threads, are complete, so the
    // count and the records are final.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(5u, SKStoreReviewController::GetRequestCount());
    // The five records are identical, so the order in which the threads ran does not matter.
    EXPECT_EQ(std::vector<std::string>(5, "StoreKit requestReview"), ServiceKit::TakeServiceRecords());
    ServiceKit::KeepServiceRecords(false);
}
