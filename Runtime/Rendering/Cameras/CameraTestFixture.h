#pragma once
// Cameras on fresh game objects over a test screen of 1136 x 640; every game object made here
// is destroyed after the test.

#include "Runtime/Math/Vector3.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "TestSupport/Input/TestPlatformCalls.h"

#include <gtest/gtest.h>

#include <vector>

class Camera;
class GameObject;

class CameraTestFixture : public ::testing::Test
{
protected:
    CameraTestFixture();
    ~CameraTestFixture() override;

    // An active game object with a transform at position and a reset camera.
    Camera& MakeCamera(const char* name, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f));
    void Destroy(Camera& camera);

    TestPlatformCalls m_Platform;
    std::vector<int> m_MadeIDs;
};
