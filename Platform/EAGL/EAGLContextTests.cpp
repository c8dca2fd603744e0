#include "Platform/EAGL/EAGLContext.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace
{
    struct EAGLContextTests : ::testing::Test
    {
        static void SetUpTestSuite() { EAGLContext::hostUseSurfacelessDisplay(true); }
        void TearDown() override { EAGLContext::setCurrentContext(nullptr); }
    };
}

TEST_F(EAGLContextTests, BothAPIsMakeCurrentContextsOfTheAskedVersion)
{
    for (EAGLRenderingAPI api : { kEAGLRenderingAPIOpenGLES2, kEAGLRenderingAPIOpenGLES3 })
    {
        EAGLContext* context = EAGLContext::initWithAPI(api);
        if (context == nullptr)
            GTEST_SKIP() << "EGL makes no OpenGL ES context on this machine (Mesa's surfaceless platform missing)";
        EXPECT_EQ(api, context->API());
        ASSERT_TRUE(EAGLContext::setCurrentContext(context));
        EXPECT_EQ(context, EAGLContext::currentContext());
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        ASSERT_NE(nullptr, version);
        EXPECT_EQ(0, std::strncmp(version, "OpenGL ES ", 10)) << version;
        EXPECT_GE(version[10] - '0', static_cast<int>(api)) << version;
        GLint depth = 0;
        glGetIntegerv(GL_DEPTH_BITS, &depth); // no surface: the framebuffer is incomplete
        context->release(); // the current-context slot keeps it
        EXPECT_EQ(context, EAGLContext::currentContext());
        EXPECT_TRUE(EAGLContext::setCurrentContext(nullptr));
    }
}

TEST_F(EAGLContextTests, TheCurrentContextIsPerThreadAndGroupsShareObjects)
{
    EAGLContext* first = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
    if (first == nullptr)
        GTEST_SKIP() << "EGL makes no OpenGL ES context on this machine";
    EAGLContext* second = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3, first->sharegroup());
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(first->sharegroup(), second->sharegroup());

    ASSERT_TRUE(EAGLContext::setCurrentContext(first));
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glFlush();

    bool otherSawNone = false;
    bool sharedVisible = false;
    std::thread other([&] {
        otherSawNone = EAGLContext::currentContext() == nullptr;
        if (EAGLContext::setCurrentContext(second))
            sharedVisible = glIsBuffer(buffer) == GL_TRUE;
        EAGLContext::setCurrentContext(nullptr);
    });
    other.join();
    EXPECT_TRUE(otherSawNone);
    EXPECT_TRUE(sharedVisible);
    EXPECT_EQ(first, EAGLContext::currentContext());
    second->release();
    first->release();
}

TEST_F(EAGLContextTests, OtherAPIsAreRefused)
{
    EXPECT_EQ(nullptr, EAGLContext::initWithAPI(static_cast<EAGLRenderingAPI>(1)));
    EXPECT_EQ(nullptr, EAGLContext::initWithAPI(static_cast<EAGLRenderingAPI>(4)));
}
