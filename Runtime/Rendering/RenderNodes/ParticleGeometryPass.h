#pragma once
// What the forward loop hands the particle geometry of one camera pass (GlobalCallbacks'
// ParticleGeometry, once per pass with the pass's particle nodes, before they are drawn).

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Camera;

// One camera pass. The depth matrix takes world points to camera space with the depth in front
// of the camera positive in its third row. sizeScale and depthDivisor are the two projection
// terms of the size limits: a size relative to the view is size * sizeScale world units in an
// orthographic pass, and size * -sizeScale / depthDivisor per unit of depth in a perspective one
// (sizeScale = 2 / projection(1, 1), depthDivisor = projection(3, 2), -1 for the usual
// perspective).
struct ParticleRenderPassContext
{
    Matrix4x4f viewMatrix = Matrix4x4f::identity;
    Matrix4x4f depthMatrix = Matrix4x4f::identity;
    Quaternionf cameraRotation = Quaternionf::identity;
    Vector3f cameraPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f cameraVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    float sizeScale = 1.0f;
    float depthDivisor = -1.0f;
    float orthographicDepthOffset = 0.0f;
    bool orthographic = false;
    bool shadowCaster = false;
};

// The pass of a camera drawing with the view matrix worldToCamera.
ParticleRenderPassContext MakeParticleRenderPassContext(Camera& camera, const Matrix4x4f& worldToCamera);
