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
        bool depthAndStencil; // the host's choice at the take (the early context has both)
    };
    const Ask asks[] = {
        { "another API", kEAGLRenderingAPIOpenGLES2, early->sharegroup(), true },
        { "another share group", kEAGLRenderingAPIOpenGLES3, other->sharegroup(), true },
        { "no share group", kEAGLRenderingAPIOpenGLES3, nullptr, true },
        { "no depth and stencil chosen since", kEAGLRenderingAPIOpenGLES3, early->sharegroup(), false },
    };
    for (const Ask& ask : asks)
    {
        EAGLEarlyContext::Offer(early);
        EAGLContext::hostUseDepthAndStencil(ask.depthAndStencil);
        EXPECT_EQ(2, early->retainCount()) << ask.what;
        EXPECT_EQ(nullptr, EAGLEarlyContext::Sharegroup(kEAGLRenderingAPIOpenGLES2)) << ask.what;
        EXPECT_EQ(early->sharegroup(), EAGLEarlyContext::Sharegroup(kEAGLRenderingAPIOpenGLES3)) << ask.what;
        EXPECT_EQ(nullptr, EAGLEarlyContext::Take(ask.api, ask.sharegroup)) << ask.what;
        EAGLContext::hostUseDepthAndStencil(true);
        EXPECT_TRUE(EAGLEarlyContext::Refused()) << ask.what;
        EXPECT_EQ(nullptr, EAGLEarlyContext::Sharegroup(kEAGLRenderingAPIOpenGLES3)) << ask.what;
        EXPECT_EQ(2, early->retainCount()) << ask.what << ": released while its thread still used it";
        EAGLEarlyContext::Ready();
        EXPECT_EQ(1, early->retainCount()) << ask.what << ": kept after its thread was done";
    }
    other->release();
}

// Neither a take nor a refusal waits for the offering thread. A taken context stays lent to
// that thread, which goes on drawing with it, until its Ready: made current on another thread
// it waits for that; a refused one goes at the Ready.
TEST_F(EAGLEarlyContextTests, ATakenContextIsLentToItsThreadUntilReady)
{
    for (const bool take : { true, false })
    {
        std::atomic<bool> offered{ false };
        std::atomic<bool> answered{ false };
        std::atomic<bool> done{ false };
        std::thread offering([this, &offered, &answered, &done] {
            EAGLEarlyContext::Offer(early);
            offered = true;
            while (!answered)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Its own thread's use of the taken context does not wait for itself.
            EXPECT_TRUE(EAGLContext::setCurrentContext(early));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EAGLContext::setCurrentContext(nullptr);
            done = true;
            EAGLEarlyContext::Ready();
        });
        while (!offered)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EAGLContext* taken = take ? EAGLEarlyContext::Take(kEAGLRenderingAPIOpenGLES3, early->sharegroup()) : nullptr;
        if (!take)
            EAGLEarlyContext::Refuse();
        EXPECT_EQ(!take, EAGLEarlyContext::Refused());
        answered = true;
        EXPECT_EQ(nullptr, EAGLEarlyContext::Sharegroup(kEAGLRenderingAPIOpenGLES3)) << "still on offer";
        if (take)
        {
            EXPECT_EQ(early, taken);
            EXPECT_TRUE(EAGLEarlyContext::Lent(taken));
            EXPECT_TRUE(EAGLContext::setCurrentContext(taken));
            EXPECT_TRUE(done) << "current here while its thread still used it";
            EXPECT_FALSE(EAGLEarlyContext::Lent(taken));
            EAGLContext::setCurrentContext(nullptr);
            offering.join();
            EXPECT_EQ(2, early->retainCount()) << "the offer's reference is the taker's";
            taken->release();
        }
        else
        {
            EXPECT_FALSE(done) << "the refusal waited";
            offering.join();
            EXPECT_EQ(1, early->retainCount());
        }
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
