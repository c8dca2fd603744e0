// The engine's log tiers, named by intent. Records carry the tag of the file that logs them:
// a .cpp that logs includes this header itself and declares its tag once, after its includes,
// as a string of the system's (it stays when the file moves):
//
//     #define TRELM_LOG_SOURCE "Modules/Grid/Public/Grid"
//
// A header never defines it, nor calls the tiers from inline code: the tag is its includer's.
// No include guard: each inclusion drops the tag of the file before (a batched build compiles
// several files as one) and defines the macros again, identically. Formats are printf's; any
// thread.
#undef TRELM_LOG_SOURCE

#include "Runtime/Logging/LogAssert.h"

#include <cstdlib>

// Bad data or a failed operation: an error or warning record at this line, with the engine
// object concerned where there is one.
#define TRELM_ERROR(...) DebugStringToFileFormat(TRELM_LOG_SOURCE, __LINE__, LogMode::kError, 0, __VA_ARGS__)
#define TRELM_WARNING(...) DebugStringToFileFormat(TRELM_LOG_SOURCE, __LINE__, LogMode::kWarning, 0, __VA_ARGS__)
#define TRELM_LOG(...) DebugStringToFileFormat(TRELM_LOG_SOURCE, __LINE__, LogMode::kLog, 0, __VA_ARGS__)
#define TRELM_ERROR_OBJECT(instanceID, ...) \
    DebugStringToFileFormat(TRELM_LOG_SOURCE, __LINE__, LogMode::kError, (instanceID), __VA_ARGS__)
#define TRELM_WARNING_OBJECT(instanceID, ...) \
    DebugStringToFileFormat(TRELM_LOG_SOURCE, __LINE__, LogMode::kWarning, (instanceID), __VA_ARGS__)
#define TRELM_LOG_OBJECT(instanceID, ...) \
    DebugStringToFileFormat(TRELM_LOG_SOURCE, __LINE__, LogMode::kLog, (instanceID), __VA_ARGS__)

// The same at a line of the system's own (its messages carry it, and tests compare it), or at the
// line a reporting helper was given; instanceID 0 when none.
#define TRELM_ERROR_AT_LINE(line, instanceID, ...) \
    DebugStringToFileFormat(TRELM_LOG_SOURCE, (line), LogMode::kError, (instanceID), __VA_ARGS__)
#define TRELM_WARNING_AT_LINE(line, instanceID, ...) \
    DebugStringToFileFormat(TRELM_LOG_SOURCE, (line), LogMode::kWarning, (instanceID), __VA_ARGS__)
#define TRELM_LOG_AT_LINE(line, instanceID, ...) \
    DebugStringToFileFormat(TRELM_LOG_SOURCE, (line), LogMode::kLog, (instanceID), __VA_ARGS__)

// A record of a mode the tiers do not name (no stack trace, out of memory, a kit's assert, a
// mode chosen at run time).
#define TRELM_LOG_MODE(mode, line, instanceID, ...) \
    DebugStringToFileFormat(TRELM_LOG_SOURCE, (line), (mode), (instanceID), __VA_ARGS__)

// Bad data from outside: when the condition holds, logs an error and returns the safe value (or
// returns from a void function). A corrupt file never crashes the game.
#define TRELM_ERROR_FAIL_COND_V(condition, value, ...) \
    do { if (condition) { TRELM_ERROR(__VA_ARGS__); return value; } } while (0)
#define TRELM_ERROR_FAIL_COND(condition, ...) \
    do { if (condition) { TRELM_ERROR(__VA_ARGS__); return; } } while (0)

// A failure the process cannot go on from (a start-up order broken, a limit of the build
// exceeded): logs a fatal error record and aborts.
#define TRELM_FATAL(...) \
    do { DebugStringToFileFormat(TRELM_LOG_SOURCE, __LINE__, LogMode::kFatalError, 0, __VA_ARGS__); std::abort(); } while (0)
