#pragma once
// The networking package's clock: seconds since start-up (TrelmEngine.Time's realtime clock),
// read by the channel buffers' flush delay and the connections' receive times. A test may put
// its own clock in; main thread.
namespace TrelmEngine
{
namespace Networking
{
namespace NetClock
{
float Now();
// Null restores the engine's clock.
void Use(float (*clock)());
} // namespace NetClock
} // namespace Networking
} // namespace TrelmEngine
