#pragma once
// The "GameKit" completion thread: every completion of the stand-in runs there, after its call's
// delay from the profile (GameKitAnswerFor), in due order (posting order for equal times). The
// delay runs on the main run loop's clock, and the main run loop hands each due completion to
// the thread and waits for it to end: a headless run on the frame clock answers in the same
// frames every time, a run in a window after the real delay. The thread starts with the first
// completion; StopGameKitCompletions joins it, dropping what has not run (the player's end,
// tests). Any thread.

#include <functional>
#include <string>
#include <string_view>

// Runs completion(error) on the completion thread after call's delay; error is the profile's
// failure text for call (empty: success).
void RunGameKitCompletion(std::string_view call, std::function<void(const std::string& error)> completion);
// Main thread (tests): turns the main run loop until nothing is queued or running.
void WaitForGameKitCompletions();
void StopGameKitCompletions();
