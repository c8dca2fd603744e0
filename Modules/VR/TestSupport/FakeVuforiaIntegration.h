#pragma once
// A Vuforia plug-in of the tests behind the integration class "TrelmVuforiaVRIntegration": its
// loadPlugin:withName: fills the back end's entry table with entries that record their calls,
// answer fixed eye poses, projections and culling matrices, and hand over a distortion mesh of
// the test's grid size and index count (a grid over -1..1, its cells' indices, then zeros; one
// index can be set past the grid). Register before the device initialises, unregister after.

#include <cstdint>
#include <string>
#include <vector>

namespace FakeVuforia
{
struct State
{
    std::vector<std::string> calls;
    bool loadAnswer = true;
    bool connected = true;
    bool withCullingMatrices = true;
    int32_t newDistortion = 0;
    uint32_t gridWidth = 4;
    uint32_t gridHeight = 3;
    int32_t indexCount = 36;
    // An index of the mesh set to this value (-1: none).
    int32_t badIndexAt = -1;
    uint16_t badIndex = 0;
    int32_t eyeWidth = 800;
    int32_t eyeHeight = 600;
    // Radians; their sum is the horizontal field of view.
    float fieldOfView[2] = {0.5f, 0.5f};
    float leftPosition[3] = {-0.03f, 0.0f, 0.0f};
    float rightPosition[3] = {0.03f, 0.0f, 0.0f};
    float leftRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float rightRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

State& Get();
// The state back to its defaults and the class registered.
void Register();
void Unregister();
// The eye's projection the plug-in answers: the identity with eye + 2 at [0].
void Projection(int32_t eye, float (&out)[16]);
// The culling projection and transform it answers.
void CullingMatrices(float (&projection)[16], float (&transform)[16]);
}
