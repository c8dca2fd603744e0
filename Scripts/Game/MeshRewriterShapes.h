#pragma once
// The quads the milestone scene's rewritten mesh takes in frames 1, 2 and 3 (the last one from
// then on, so that a capture of any later frame shows it too): x from x0 to x1
// over y from kRewrittenMeshY0 to kRewrittenMeshY1, in the mesh's own units. Shared by the
// game's Game.MeshRewriter (the player's) and the native rewriter of the scene's tests, so that
// both draw the same frames.
namespace GameNames
{
inline constexpr int kRewrittenMeshFrames = 3;
inline constexpr float kRewrittenMeshX[kRewrittenMeshFrames][2] = {{-1.0f, 0.0f}, {-1.0f, 1.0f}, {-1.0f, 0.5f}};
inline constexpr float kRewrittenMeshY0 = -4.5f;
inline constexpr float kRewrittenMeshY1 = -3.5f;
}
