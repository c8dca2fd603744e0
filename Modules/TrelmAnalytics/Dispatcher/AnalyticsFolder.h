#pragma once
// Where the analytics service keeps its files: below the persistent data folder, or the
// temporary cache folder when the persistent one is empty.
#include "Runtime/Core/Containers/String.h"

// The base folder; "" when both platform folders are empty (the service then does not start).
core::string GetAnalyticsBaseFolder();
// Tests keep the service's files in a folder of theirs ("" as no platform folder); null restores
// the platform's. Not while a service runs.
void SetAnalyticsBaseFolderForTests(const char* folder);
