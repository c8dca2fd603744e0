#pragma once
// What a controller memory read from outside must hold before the controller it is to play
// (one CheckControllerConstant accepted) evaluates it: a record per state machine with that
// machine's synchronized layer weights and its state indices inside its states, a weight per
// layer, and the parameter values laid out as the controller's defaults.

namespace orvane
{
struct ControllerConstant;
struct ControllerMemory;

// Null when the memory fits the controller; otherwise what is wrong.
const char* CheckControllerMemory(const ControllerMemory& memory, const ControllerConstant& controller);
} // namespace orvane
