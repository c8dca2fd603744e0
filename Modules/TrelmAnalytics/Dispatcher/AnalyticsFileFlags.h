#pragma once
// The file flags every file the analytics service writes gets: excluded from device backup.
#include <cstdint>

constexpr uint32_t kAnalyticsBackupExclusionFlags = 0x0A;
