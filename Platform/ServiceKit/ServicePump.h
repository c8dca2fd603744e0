#pragma once
// The main-thread pump of the service stand-ins: an answer made on a service's own thread (a
// completion, a scripted reply) is posted here and runs on the main thread when the pump is
// drained, in posting order. The player drains it from its main run loop (the waker it installs
// queues a drain there after each post); tests drain it themselves.

#include <cstddef>
#include <functional>

namespace ServiceKit
{
// Any thread. The answer runs once, on the main thread, unless the pump is dropped first.
void PostServiceAnswer(std::function<void()> answer);
// Called after every post on the posting thread (null: nobody; the default).
void SetServiceAnswerWaker(void (*wake)());
// Main thread: runs the answers posted before the call, outside the pump's lock (an answer that
// posts another leaves it for the next drain); how many ran.
size_t DrainServiceAnswers();
size_t PendingServiceAnswers();
// Forgets the answers not yet run (the player's end, tests).
void DropServiceAnswers();
} // namespace ServiceKit
