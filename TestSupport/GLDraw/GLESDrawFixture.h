#pragma once
// Test helper for draw tests over the builder's data: a current OpenGL ES context
// (GLESContextFixture) with what loading and drawing builder data needs: the file system,
// asynchronous reads, a persistent manager over the test's scratch folder, and an ES 3 device
// made current with the global pass context. The device, the vertex buffers of DrawTriangles and
// everything with them go in TearDown.
//
// A subclass's SetUp calls this SetUp first and returns when IsSkipped() or HasFatalFailure();
// its TearDown frees its own objects and GL names, then calls this TearDown.

#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/GLDraw/GLDrawTestHelpers.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"

#include <vector>

class GfxBuffer;
class GfxDeviceGLES;
class Shader;
class ShaderPass;
class Texture;

class GLESDrawFixture : public GLESContextFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The device made again at the given level (SetUp makes one at ES 3.0; kNone: the
    // context's highest).
    void RestartDevice(GfxRenderingAPI api);

    // The builder's unlit texture shader, written to "shaders.assets" and loaded into m_Shader,
    // its first pass into m_Pass; a fatal failure when any step fails. TearDown destroys it.
    void LoadUnlitTextureShader();

    // A width x height RGBA8 renderbuffer target of the test's (made again when its size
    // changes), bound through the device, viewport over it, cleared to transparent black; the
    // device's matrices identity, or with pixelUnits one unit per pixel from the lower left.
    void BeginTarget(int width, int height, bool pixelUnits = false);

    // The unlit texture pass applied with texture as "_MainTex" (whole, untinted) through
    // m_Material and m_Context.
    void ApplyUnlitTexture(const Texture& texture);

    // The vertices as a triangle list through the device (GLDrawTestHelpers' DrawTriangles).
    void DrawTriangles(const std::vector<PositionVertex>& vertices);
    void DrawTriangles(const std::vector<PositionUVVertex>& vertices);

    PathNamePersistentManager m_Manager;
    ScratchFolder m_Scratch;
    GfxDeviceGLES* m_Device = nullptr;
    Shader* m_Shader = nullptr;
    ShaderPass* m_Pass = nullptr;
    std::vector<GfxBuffer*> m_Buffers;
    unsigned m_Target = 0, m_Color = 0;
    int m_TargetWidth = 0, m_TargetHeight = 0;
    ShaderPropertySheet m_Material{kMemShader};
    ShaderPassContext m_Context;
};
