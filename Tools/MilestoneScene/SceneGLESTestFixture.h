#pragma once
// The fixture of the scene tests on the OpenGL ES device (the host's driver): a scene written
// into the test's scratch folder as "level0", loaded through the persistent manager as a scene
// load reads it and rendered by the render manager into a back buffer of the test's own of the
// milestone scene's screen size, as the player's render step does, then read back. TearDown
// destroys every loaded object.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "Tools/MilestoneScene/MilestoneScene.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DataFolderWriter;
class GameObject;

// The OpenGL ES device, noting the profile events the render opens and counting the programs it
// makes.
class MarkerNotingDeviceGLES : public GfxDeviceGLES
{
public:
    GpuProgram* CreateGpuProgram(int programType, const char* source, size_t sourceSize, GpuProgramCreation& creation) override
    {
        ++programsMade;
        return GfxDeviceGLES::CreateGpuProgram(programType, source, sourceSize, creation);
    }
    void BeginProfileEvent(const char* name) override
    {
        events.push_back(name);
        GfxDeviceGLES::BeginProfileEvent(name);
    }
    int Count(const char* name) const { return int(std::count(events.begin(), events.end(), std::string(name))); }
    std::vector<std::string> events;
    int programsMade = 0;
};

class SceneGLESTestFixture : public GLESContextFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the assets (shaders already added as records) and the roots with their components as
    // "level0", then destroys them: the test loads them back from the file.
    static void WriteLevel(DataFolderWriter& writer, const std::vector<Object*>& assets, const std::vector<GameObject*>& roots);

    // Loads "level0" of the scratch folder completely (not persistent, on a loading thread),
    // then wakes each game object as a scene load does.
    void LoadScene();

    template<class T>
    T* Find(const char* name)
    {
        for (int32_t id : m_Loaded)
            if (T* object = dynamic_cast<T*>(Object::IDToPointer(id)))
                if (std::string(object->GetName()) == name)
                    return object;
        return nullptr;
    }

    // One frame as the player runs it (the behaviours' Update, then the cameras), read back
    // (RGBA rows bottom first) and written to the test temp folder as "<name>.png".
    std::vector<uint8_t> RenderFrame(const std::string& name);

    // The device's level: the player's ES 3.0 unless a test asks for more before SetUp.
    ContextLevelGLES m_Level = kContextLevelES30;
    PathNamePersistentManager m_Manager;
    TestPlatformCalls m_Platform;
    ScratchFolder m_Scratch;
    MarkerNotingDeviceGLES* m_Device = nullptr;
    std::vector<int32_t> m_Loaded;

private:
    // A colour renderbuffer of the test's own (no depth: the scenes' shaders neither test nor
    // write it), registered as the display layer registers its framebuffer.
    void MakeBackBuffer();

    GLuint m_BackFramebuffer = 0, m_BackRenderbuffer = 0;
    RenderSurfaceGLES m_BackColor, m_BackDepth;
    // What the test logs; an error fails it at its end.
    std::unique_ptr<TestLogCapture> m_Log;
    TestWatchdog m_Watchdog{"SceneGLESTestFixture"};
};
