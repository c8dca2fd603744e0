#pragma once
// A Google VR SDK of the tests behind the integration class "TrelmGoogleVRCardboardIntegration":
// its loadPlugin:withName: fills the back end's SDK table with entries that record their calls
// and answer an identity head, a fixed field of view per eye, eyes 0.064 m apart, an analytic
// barrel distortion, and a swap chain of two numbered buffers (no GL) whose acquire can be told
// to fail. Register before the device initialises, unregister after.

#include <cstdint>
#include <string>
#include <vector>

namespace FakeGoogleVR
{
struct State
{
    std::vector<std::string> calls;
    bool loadAnswer = true;
    bool createContextAnswer = true;
    // The barrel: uv moves to c + (uv - c)(1 + k |uv - c|^2) about c = (0.5, 0.5).
    float barrel = 0.4f;
    // Left, right, bottom, top in degrees, per eye.
    float fieldOfView[2][4] = {{40.0f, 35.0f, 45.0f, 42.0f}, {35.0f, 40.0f, 44.0f, 43.0f}};
    bool acquireFails = false;
    int acquireCalls = 0;
    int submitted = 0;
    int32_t renderWidth = 1600;
    int32_t renderHeight = 900;
    const char* viewer = "Fake Viewer";
};

State& Get();
void Register();
void Unregister();
// The fake's distortion of a texture coordinate.
void Distort(const float* uv, float* out);
}
