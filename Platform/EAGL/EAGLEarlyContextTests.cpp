#include "Platform/EAGL/EAGLEarlyContext.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
    struct EAGLEarlyContextTests : ::testing::Test
    {
        static void SetUpTestSuite() { EAGLContext::hostUseSurfacelessDisplay(true); }

        void SetUp() override
        {
            early = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
            if (early == nullptr)
                GTEST_SKIP() << "EGL makes no OpenGL ES 3 context on this machine";
        }

        void TearDown() override
        {
            EAGLEarlyContext::Refuse();
            EAGLContext::setCurrentContext(nullptr);
            if (early != nullptr)
                early->release();
        }

        EAGLContext* early = nullptr; // the test's own reference
    };
}

// The display takes the offered context only as a context of its main context's API and share
// group; any other ask ends the offer, and the context goes once its thread is done with it.
TEST_F(EAGLEarlyContextTests, ATakeOfAnotherKindEndsTheOffer)
{
    EAGLContext* other = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(nullptr, other);
    struct Ask
    {
        const char* what;
        EAGLRenderingAPI api;
        EAGLSharegroup* sharegroup;
    };
    const Ask asks[] = {
        { "another API", kEAGLRenderingAPIOpenGLES2, early->sharegroup() },
        { "another share group", kEAGLRenderingAPIOpenGLES3, other->sharegroup() },
        { "no share group", kEAGLRenderingAPIOpenGLES3, nullptr },
    };
    for (const Ask& ask : asks)
    {
        EAGLEarlyContext::Offer(early);
        EXPECT_EQ(2, early->retainCount()) << ask.what;
        EXPECT_EQ(nullptr, EAGLEarlyContext::Sharegroup(kEAGLRenderingAPIOpenGLES2)) << ask.what;
        EXPECT_EQ(early->sharegroup(), EAGLEarlyContext::Sharegroup(kEAGLRenderingAPIOpenGLES3)) << ask.what;
        EXPECT_EQ(nullptr, EAGLEarlyContext::Take(ask.api, ask.sharegroup)) << ask.what;
        EXPECT_TRUE(EAGLEarlyContext::Ended()) << ask.what;
        EXPECT_EQ(nullptr, EAGLEarlyContext::Sharegroup(kEAGLRenderingAPIOpenGLES3)) << ask.what;
        EXPECT_EQ(2, early->retainCount()) << ask.what << ": released while its thread still used it";
        EAGLEarlyContext::Ready();
        EXPECT_EQ(1, early->retainCount()) << ask.what << ": kept after its thread was done";
    }
    other->release();
}

// A take waits for the offering thread to be done with the context; a refusal does not wait,
// and the context goes at that thread's Ready.
TEST_F(EAGLEarlyContextTests, ATakeWaitsForTheOfferingThreadAndARefusalDoesNot)
{
    for (const bool take : { true, false })
    {
        std::atomic<bool> done{ false };
        EAGLEarlyContext::Offer(early);
        std::thread offering([&done] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            done = true;
            EAGLEarlyContext::Ready();
        });
        if (take)
        {
            EAGLContext* taken = EAGLEarlyContext::Take(kEAGLRenderingAPIOpenGLES3, early->sharegroup());
            EXPECT_EQ(early, taken);
            EXPECT_TRUE(done) << "taken while its thread still used it";
            offering.join();
            EXPECT_EQ(2, early->retainCount()) << "the offer's reference is the taker's";
            taken->release();
        }
        else
        {
            EAGLEarlyContext::Refuse();
            EXPECT_FALSE(done) << "the refusal waited";
            offering.join();
            EXPECT_EQ(1, early->retainCount());
        }
        EXPECT_TRUE(EAGLEarlyContext::Ended());
    }
}

// The resolve drawn ahead leaves the context as it found it for its next user: no error, no
// bindings, the calling thread's current context unchanged; an ES 2 context draws none.
TEST_F(EAGLEarlyContextTests, TheWarmUpLeavesTheContextAsItWas)
{
    EAGLContext* current = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(nullptr, current);
    ASSERT_TRUE(EAGLContext::setCurrentContext(current));
    EXPECT_TRUE(early->hostWarmMultisampleResolve());
    EXPECT_EQ(current, EAGLContext::currentContext());
    EXPECT_FALSE(current->hostWarmMultisampleResolve());

    ASSERT_TRUE(EAGLContext::setCurrentContext(early));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    for (const GLenum binding : { GL_READ_FRAMEBUFFER_BINDING, GL_DRAW_FRAMEBUFFER_BINDING, GL_RENDERBUFFER_BINDING })
    {
        GLint name = -1;
        glGetIntegerv(binding, &name);
        EXPECT_EQ(0, name) << "binding 0x" << std::hex << binding;
    }
    EXPECT_FALSE(glIsRenderbuffer(1) || glIsFramebuffer(1)) << "the warm-up's objects are left";
    EAGLContext::setCurrentContext(nullptr);
    current->release();
}
