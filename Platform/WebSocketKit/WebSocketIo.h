#pragma once
// Blocking steps of the upgrade over a non-blocking transport, bounded by a deadline and
// cancellable: each waits in short slices and gives up when `cancelled` answers true.
#include "Platform/WebSocketKit/WebSocketSession.h"

#include <chrono>
#include <functional>
#include <string>

namespace WebSocketKit
{
using Deadline = std::chrono::steady_clock::time_point;
using Cancelled = std::function<bool()>;

Deadline DeadlineIn(int milliseconds);
// Writes all of `bytes`; false with the reason.
bool WriteAll(Transport& transport, std::string_view bytes, Deadline deadline, const Cancelled& cancelled, std::string& error);
// Reads until a whole HTTP head (at most kMaxHandshakeBytes) has come; `head` gets it and
// `leftover` the bytes after it. False with the reason.
bool ReadHead(Transport& transport, std::string& head, std::string& leftover, Deadline deadline, const Cancelled& cancelled,
              std::string& error);
} // namespace WebSocketKit
