#pragma once
// The avatar passes between evaluation and write-back: a human's root motion corrected so the
// pivot between its feet stays planted, the avatar's body transform advanced by the frame's delta,
// and the IK steps (the IK pose built from the evaluated one, the foot goals held to a speed, the
// solve, the solved skeleton written into the avatar's pose). For a generic avatar every kernel
// but ApplyAvatarRootMotion does nothing. Each touches one animator's records only.

#include <cstdint>

namespace orvane
{
struct AvatarConstant;
struct AvatarInput;
struct AvatarMemory;
struct AvatarOutput;
struct AvatarWorkspace;

enum FootSide : int32_t
{
    kRightFootSide = 0,
    kLeftFootSide = 1
};

void EvaluateHumanRootMotion(const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory, AvatarOutput& output,
                             AvatarWorkspace& workspace);
void ApplyAvatarRootMotion(const AvatarConstant& constant, const AvatarInput& input, const AvatarWorkspace& workspace, AvatarMemory& memory,
                           AvatarOutput& output);
// direct: the evaluated pose is used as it stands, without a layered limb pose.
void PrepareHumanIK(const AvatarConstant& constant, const AvatarInput& input, AvatarWorkspace& workspace, AvatarMemory& memory, AvatarOutput& output,
                    bool direct);
// A delta time that is not positive leaves the goal and the foot as they are but for the foot
// offset.
void StabilizeFootGoal(FootSide side, const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory, const AvatarOutput& output,
                       AvatarWorkspace& workspace);
// hints: the output's hint mark; the animator calls this only when a layer asked for the IK pass.
void EvaluateHumanIK(const AvatarConstant& constant, const AvatarInput& input, AvatarWorkspace& workspace, AvatarMemory& memory, AvatarOutput& output,
                     bool hints);
void WriteHumanIKPose(const AvatarConstant& constant, const AvatarInput& input, AvatarWorkspace& workspace, AvatarMemory& memory, AvatarOutput& output);
} // namespace orvane
