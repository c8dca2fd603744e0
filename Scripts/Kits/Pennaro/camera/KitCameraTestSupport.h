#pragma once
// The kit camera tests' fixture: the sprite kit fixture over a test screen of a chosen size,
// with objects carrying an engine camera and a kit camera set up before they wake.
#include "TestSupport/Input/TestPlatformCalls.h"
#include "Scripts/Kits/Pennaro/core/PennaroTestSupport.h"

#include <functional>

namespace TrelmEngine
{
class Camera;
}

namespace Pennaro
{
class pnroCamera;
}

namespace PennaroTest
{
class KitCameraFixture : public PennaroFixture
{
protected:
    void Screen(int width, int height)
    {
        platform.screenWidth = width;
        platform.screenHeight = height;
    }
    // An object with an engine camera (unless withoutEngineCamera) and a kit camera holding
    // current data, configured before it wakes and enables.
    Pennaro::pnroCamera* NewKitCamera(const char* name, const std::function<void(Pennaro::pnroCamera*)>& configure = {},
                                      bool withoutEngineCamera = false);
    // An active object with an engine camera only.
    TE::Camera* NewEngineCamera(const char* name);

    TestPlatformCalls platform;
};
} // namespace PennaroTest
