/*
 * Keeps the pointer to the process arguments and answers queries by searching them anew each time.
 * InitializeArguments has to run first: until then the count is 0, so no option is found and the
 * flags are false. It stores the arguments, then fills the flags and applies the stack-trace
 * options through the same queries that other code uses. The flags are snapshots, and only batch
 * mode can be changed later.
 */
#include "Runtime/Utilities/Argv.h"

#include "Runtime/Logging/StackTraceSettings.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>

namespace
{
    // While this is 0 the search loop never reads s_Argv, so the null pointer below does no harm.
    int s_Argc = 0;
    const char* const* s_Argv = nullptr;

    bool s_BatchMode = false;
    bool s_Headless = false;
    bool s_NoGraphics = false;
    bool s_RunningTests = false;
    bool s_Automated = false;

    char ToLowerAscii(char c)
    {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }

    // argument == "-" + name, ASCII case-insensitive.
    bool IsOption(const char* argument, const char* name)
    {
        if (argument == nullptr || argument[0] != '-')
            return false;
        const char* a = argument + 1;
        // Stops at the end of the shorter text. For "-batch" against "batchmode" the name still
        // has "mode" left, so the check after the loop rejects the prefix.
        for (; *a != '\0' && *name != '\0'; ++a, ++name)
        {
            if (ToLowerAscii(*a) != ToLowerAscii(*name))
                return false;
        }
        return *a == '\0' && *name == '\0';
    }

    // The first match wins, so in "-x a -x b" the value b is never reached.
    int FindOption(const char* name)
    {
        if (name == nullptr)
            return -1;
        for (int i = 0; i < s_Argc; ++i)
        {
            if (IsOption(s_Argv[i], name))
                return i;
        }
        return -1;
    }

    // A minus sign followed by a digit is taken as a negative number: "-5" is a value, while "-.5"
    // is not and ends the list.
    bool IsValue(const char* argument)
    {
        if (argument == nullptr || argument[0] == '\0')
            return false;
        if (argument[0] != '-')
            return true;
        unsigned char next = static_cast<unsigned char>(argument[1]);
        return next == '\0' || (next >= '0' && next <= '9');
    }

    void ApplyStackTraceOptions()
    {
        // Never null, so it can go straight into strcmp; an absent option gives "" and matches no
        // branch.
        const char* setting = GetFirstArgumentValue("stackTraceLogType");
        if (strcmp(setting, "None") == 0)
            SetStackTraceLogTypeAll(kStackTraceNone);
        else if (strcmp(setting, "ScriptOnly") == 0)
            SetStackTraceLogTypeAll(kStackTraceScriptOnly);
        else if (strcmp(setting, "Full") == 0)
            SetStackTraceLogTypeAll(kStackTraceFull);

        // The index is cast to LogType below, so the order here must follow that enum.
        static const char* const kLogTypeNames[kLogTypeCount] = { "Error", "Assert", "Warning", "Log", "Exception", "Debug" };
        const int count = GetArgumentValueCount("forceFullStacktrace");
        for (int i = 0; i < count; ++i)
        {
            const char* value = GetArgumentValue("forceFullStacktrace", i);
            for (int type = 0; type < kLogTypeCount; ++type)
            {
                if (strcmp(value, kLogTypeNames[type]) == 0)
                    ForceStackTraceLogType(static_cast<LogType>(type), kStackTraceFull);
            }
        }
    }
}

void InitializeArguments(int argc, const char* const* argv)
{
    // A null argv or a negative argc becomes an empty list. Both fields must be set before the
    // first HasArgument call.
    s_Argc = argv != nullptr && argc > 0 ? argc : 0;
    s_Argv = argv;

    s_BatchMode = HasArgument("batchmode");
    s_Headless = HasArgument("headless");
    s_NoGraphics = HasArgument("nographics");
    s_RunningTests = HasArgument("runTests") || HasArgument("runEditorTests") || HasArgument("runNativeTests");
    s_Automated = HasArgument("automated");
    ApplyStackTraceOptions();
}

bool HasArgument(const char* name)
{
    return FindOption(name) >= 0;
}

const char* GetFirstArgumentValue(const char* name)
{
    const char* value = GetArgumentValue(name, 0);
    return value != nullptr ? value : "";
}

int GetArgumentValueCount(const char* name)
{
    const int option = FindOption(name);
    if (option < 0)
        return 0;
    int count = 0;
    // For "app -x a b -y", -x is at index 1; a and b are counted and "-y" stops the loop, giving
    // 2.
    while (option + 1 + count < s_Argc && IsValue(s_Argv[option + 1 + count]))
        ++count;
    return count;
}

const char* GetArgumentValue(const char* name, int index)
{
    // The count check also covers a missing option, whose count is 0, so FindOption below cannot
    // return -1.
    if (index < 0 || index >= GetArgumentValueCount(name))
        return nullptr;
    return s_Argv[FindOption(name) + 1 + index];
}

bool HasArgument(const core::string& name)
{
    return HasArgument(name.c_str());
}

// Copies the texts, so the result does not depend on the argument array.
dynamic_array<core::string> GetArgumentValues(const core::string& name)
{
    dynamic_array<core::string> values(kMemString);
    const int count = GetArgumentValueCount(name.c_str());
    values.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        values.emplace_back(GetArgumentValue(name.c_str(), i));
    return values;
}

core::string GetFirstArgumentValue(const core::string& name)
{
    return core::string(GetFirstArgumentValue(name.c_str()));
}

bool IsBatchMode() { return s_BatchMode; }
void SetBatchMode(bool enabled) { s_BatchMode = enabled; }
bool IsHeadless() { return s_Headless; }
bool IsNoGraphics() { return s_NoGraphics; }
bool IsRunningTests() { return s_RunningTests; }
bool IsAutomated() { return s_Automated; }
bool IsInteractiveRun() { return !s_BatchMode && !s_Automated && !s_RunningTests; }
bool IsNoGraphicsDeviceRequested() { return false; }
bool IsNoAudioDeviceRequested() { return false; }
