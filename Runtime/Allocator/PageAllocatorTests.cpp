#include "Runtime/Allocator/LinearBlockAllocator.h"
#include "Runtime/Allocator/PageAllocator.h"

#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

TEST(PageAllocatorTests, PagesAreAlignedAndTheLimitIsReported)
{
    std::unique_ptr<PageAllocator> pages(new PageAllocator());
    pages->Init("RenderNodeQueue", kMemDefault);
    void* page = pages->AllocatePage(100);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(page) % 64);

    for (int i = 1; i < PageAllocator::kMaxPages; ++i)
        ASSERT_NE(nullptr, pages->AllocatePage(16));
    TestLogCapture log;
    EXPECT_EQ(nullptr, pages->AllocatePage(16));
    ASSERT_EQ(1u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("RenderNodeQueue Page Allocator out of memory. Maximum allowed memory: "));
    EXPECT_EQ(0x11, log.Modes()[0] & 0x11);

    pages->ReleaseAll();
    EXPECT_EQ(0, pages->GetPageCount());
    EXPECT_NE(nullptr, pages->AllocatePage(16));
}

TEST(PageAllocatorTests, LinearBlocksBumpAndTakeLargePagesWhole)
{
    std::unique_ptr<PageAllocator> pages(new PageAllocator());
    pages->Init("Linear", kMemDefault);
    LinearBlockAllocator linear(*pages);
    EXPECT_EQ(1, pages->GetPageCount());
    EXPECT_EQ(LinearBlockAllocator::kPageSize, linear.GetPageCapacity());

    char* a = static_cast<char*>(linear.Allocate(3));
    char* b = static_cast<char*>(linear.Allocate(8));
    EXPECT_EQ(a + 8, b);
    EXPECT_EQ(16u, linear.GetUsed());
    // In the page only: the next bump while it fits, else nothing taken and no page.
    EXPECT_EQ(b + 8, linear.AllocateInPage(5));
    EXPECT_EQ(nullptr, linear.AllocateInPage(LinearBlockAllocator::kPageSize - 24 + 1));
    EXPECT_EQ(nullptr, linear.AllocateInPage(0xFFFFFFFFu));
    EXPECT_EQ(24u, linear.GetUsed());
    EXPECT_EQ(1, pages->GetPageCount());
    EXPECT_EQ(b + 16, linear.AllocateInPage(LinearBlockAllocator::kPageSize - 24));
    EXPECT_EQ(LinearBlockAllocator::kPageSize, linear.GetUsed());

    // 40,000 bytes do not fit the 32 KiB page: a page of exactly that size.
    void* large = linear.Allocate(40000);
    ASSERT_NE(nullptr, large);
    EXPECT_EQ(2, pages->GetPageCount());
    EXPECT_EQ(40000u, linear.GetPageCapacity());
    EXPECT_EQ(40000u, linear.GetUsed());
    linear.Allocate(1);
    EXPECT_EQ(LinearBlockAllocator::kPageSize, linear.GetPageCapacity());
    EXPECT_EQ(nullptr, linear.Allocate(0xFFFFFFFFu));
}
