#pragma once
// What the kinds' tests share: the XR module's real kinds registered, one scratch manifest
// "Kinds" (library "Kinds") with one descriptor per kind ("example", "camera", "depth",
// "meshing", "planes", "raycasts", "points", "session"), each with
// a recording lifecycle provider; subsystems made through the manager with a managed object of
// the test image bound; the frame's XR hooks raised as the player loop does; a recording
// graphics device current. With m_FakePlugin (set before SetUp) the scratch bundle holds the fake
// plug-in (libFakeXR.so in "Frameworks") and the demo bundle's manifest instead, loaded and
// registered as the player does.

#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"

#include <string>
#include <vector>

class XRSubsystem;

namespace XRKindTest
{
class KindFixture : public FileSystemTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The descriptor of that id, made into a live subsystem with its script object; null on failure.
    template<class Subsystem>
    Subsystem* Create(const char* id)
    {
        return dynamic_cast<Subsystem*>(CreateSubsystem(id));
    }
    XRSubsystem* CreateSubsystem(const char* id);
    void Destroy(XRSubsystem* subsystem);
    // The frame's XR lists: the early update (lists 0 and 1), then the update (list 2).
    void RunFrame();
    // The fake plug-in's copy in the scratch bundle.
    std::string FakePluginPath() const;

    RecordingGfxDevice m_Gfx;
    bool m_FakePlugin = false;

private:
    std::vector<ScriptingGCHandle*> m_Managed;
};
}
