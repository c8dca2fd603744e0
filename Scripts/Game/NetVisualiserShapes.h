#pragma once
// The networked visualiser scenes' figures, in world units, shared by Game.NetVisualiserSession
// and the scenes' probes: the host publishes its body at the spawn pose, then moves it to the
// target pose once the client is ready. The client's copy keeps the spawn pose (its blending all
// but off), so its visualiser draws the target line from the spawn point to the target, its own right
// direction and the received rotation's, each one unit long.
namespace GameNames
{
inline constexpr float kNetVisualiserSpawnX = 0.5f, kNetVisualiserSpawnY = -0.5f;
inline constexpr float kNetVisualiserTargetX = -2.0f, kNetVisualiserTargetY = -0.5f;
inline constexpr float kNetVisualiserTargetAngle = 90.0f;
// The camera: 16 pixels a unit, moved by half a pixel so that the points above (multiples of a
// sixteenth) fall on pixel centres.
inline constexpr float kNetVisualiserPixelsPerUnit = 16.0f;
inline constexpr float kNetVisualiserCameraX = -1.0f / 32.0f, kNetVisualiserCameraY = -1.0f / 32.0f;
// The frames at which a side waits for its peer (pumping the session, the clock held), and the
// client's last frame in the session.
inline constexpr int kNetVisualiserHostReadyFrame = 2;
inline constexpr int kNetVisualiserHostLeaveFrame = 30;
inline constexpr int kNetVisualiserClientTargetFrame = 5;
inline constexpr int kNetVisualiserClientLeaveFrame = 20;
// A wait gives up after this many seconds (the run then lacks its line).
inline constexpr double kNetVisualiserGiveUpSeconds = 60.0;
} // namespace GameNames
