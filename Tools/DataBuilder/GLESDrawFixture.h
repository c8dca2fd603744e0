#pragma once
// Test helper for the builder's draw tests: a current OpenGL ES context (GLESContextFixture) with
// what loading and drawing builder data needs: the file system, asynchronous reads, a persistent
// manager over the test's scratch folder, and an ES 3 device made current with the global pass
// context. The device and everything with it go in TearDown.
//
// A subclass's SetUp calls this SetUp first and returns when IsSkipped() or HasFatalFailure();
// its TearDown frees its own objects and GL names, then calls this TearDown.

#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"

class GfxDeviceGLES;
class Shader;
class ShaderPass;

class GLESDrawFixture : public GLESContextFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The builder's unlit texture shader, written to "shaders.assets" and loaded into m_Shader,
    // its first pass into m_Pass; a fatal failure when any step fails. TearDown destroys it.
    void LoadUnlitTextureShader();

    PathNamePersistentManager m_Manager;
    ScratchFolder m_Scratch;
    GfxDeviceGLES* m_Device = nullptr;
    Shader* m_Shader = nullptr;
    ShaderPass* m_Pass = nullptr;
};
