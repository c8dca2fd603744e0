#pragma once
// The callback array the analytics service registers into (no arguments), created on first
// use by whichever comes first: its first user or the static initialisations.

#include "Runtime/Core/Callbacks/CallbackArray.h"

CallbackArrayRef<> GetAnalyticsCallbacks();
