#pragma once
// The global callback arrays the player's life cycle raises (GlobalCallbacks indices).

// Raised without arguments when the player is about to quit, before any clean-up.
constexpr int kBeforePlayerQuitCallbacks = 39;
