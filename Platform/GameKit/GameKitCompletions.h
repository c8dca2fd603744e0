#pragma once
// The "GameKit" completion thread: every completion of the stand-in runs there, after its call's
// delay from the profile (GameKitAnswerFor), in due order (posting order for equal times). The
// thread starts with the first completion; StopGameKitCompletions joins it, dropping what has not
// run (the player's end, tests). Any thread.

#include <functional>
#include <string>
#include <string_view>

// Runs completion(error) on the completion thread after call's delay; error is the profile's
// failure text for call (empty: success).
void RunGameKitCompletion(std::string_view call, std::function<void(const std::string& error)> completion);
// Waits until nothing is queued or running (tests). Not from the completion thread.
void WaitForGameKitCompletions();
void StopGameKitCompletions();
