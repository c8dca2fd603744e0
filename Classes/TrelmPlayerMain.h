#pragma once
// The player program's whole run: the host's options taken out of argv, the platform layer's
// start-up, the application until it ends, and the run's summary line. trelm_player's main is
// this; a tool that plays the game in its own process (the replay maker) calls it too. Main
// thread, once a process.

int TrelmPlayerMain(int argc, char** argv);
