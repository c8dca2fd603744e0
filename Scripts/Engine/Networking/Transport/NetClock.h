#pragma once
// The networking package's clocks: seconds since start-up (TrelmEngine.Time's realtime clock),
// read by the channel buffers' flush delay and the connections' receive times, the frame's game
// time (TrelmEngine.Time's time), read by the network scripts' send intervals, and the fixed
// step's length (TrelmEngine.Time's fixedDeltaTime), read by the synchronising components'
// blending. A test may put its own clocks in; main thread.
namespace TrelmEngine
{
namespace Networking
{
namespace NetClock
{
float Now();
// Null restores the engine's clock.
void Use(float (*clock)());
float GameTime();
// Null restores the engine's game time.
void UseGameTime(float (*clock)());
// Seconds.
float FixedStep();
// Null restores the engine's fixed step.
void UseFixedStep(float (*step)());
} // namespace NetClock
} // namespace Networking
} // namespace TrelmEngine
