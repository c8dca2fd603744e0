#pragma once
// The poses the world manager keeps for one rigid body: the pose of the last step
// (m_CurrentPose), the one before it (m_PreviousPose, when m_HasPreviousPose), and the pose
// last written to the transform (m_OutputPose), between which the frames interpolate or
// extrapolate; and the velocities a MovePosition or MoveRotation put aside until the next step
// ends. Written on the main thread only.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Rigidbody2D;

struct Rigidbody2DPose
{
    Vector3f position;
    Quaternionf rotation;
};

struct Rigidbody2DPoseRecord
{
    // The move is over: the saved velocity and the body's drag come back.
    void ApplyPendingLinearVelocity();
    void ApplyPendingAngularVelocity();

    int32_t m_InterpolationIndex = -1;   // slot in the scene's interpolation list, -1 none
    Rigidbody2D* m_Rigidbody = nullptr;
    Rigidbody2DPose m_PreviousPose = { Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity };
    Rigidbody2DPose m_OutputPose = { Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity };
    Rigidbody2DPose m_CurrentPose = { Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity };
    Vector2f m_PendingLinearVelocity = Vector2f(0.0f, 0.0f);
    float m_PendingAngularVelocity = 0.0f; // radians per second
    bool m_HasPreviousPose = false;
    bool m_LinearVelocityPending = false;
    bool m_AngularVelocityPending = false;
};
