#pragma once
// The player's own systems of the player loop, stored into their function-table cells by the
// engine's start-up as its last step. Main thread.

void InstallPlayerLoopSystems();
