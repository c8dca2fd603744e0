#pragma once
// CapsuleEvent: the capsule controller's event, a TrelmEvent of (code, first half, second half),
// the instance TrelmEvent`3<Int32, BottleCell, BottleCell> made at run time over the shared
// body of reference arguments. Codes: 0 turned, 1 no turn possible, 2 moved sideways, 3 move
// blocked, 4 a down step handled, 6 landed, 7 landing refused. Main thread.
#include <cstdint>

namespace Tarnix
{
class Class;
class Object;
template<int N>
struct Canon;
} // namespace Tarnix

namespace TrelmEngine::Events
{
template<class... T>
class TrelmEvent;
template<class... T>
class TrelmAction;
} // namespace TrelmEngine::Events

namespace Game
{
class BottleCell;

using CapsuleEvent = TrelmEngine::Events::TrelmEvent<int32_t, Tarnix::Canon<1>*, Tarnix::Canon<2>*>;
using CapsuleAction = TrelmEngine::Events::TrelmAction<int32_t, Tarnix::Canon<1>*, Tarnix::Canon<2>*>;

namespace CapsuleEvents
{
constexpr int32_t kTurned = 0;
constexpr int32_t kTurnBlocked = 1;
constexpr int32_t kMoved = 2;
constexpr int32_t kMoveBlocked = 3;
constexpr int32_t kStepped = 4;
constexpr int32_t kLanded = 6;
constexpr int32_t kLandingRefused = 7;

Tarnix::Class* EventClass();
Tarnix::Class* ActionClass();
CapsuleEvent* New();
void Raise(CapsuleEvent* event, int32_t code, BottleCell* first, BottleCell* second);
// A runtime listener: the target's method of (Int32, BottleCell, BottleCell) by name.
void Subscribe(CapsuleEvent* event, Tarnix::Object* target, const char* method);
// The shared bodies and the instance, at registration.
void Register();
} // namespace CapsuleEvents
} // namespace Game
