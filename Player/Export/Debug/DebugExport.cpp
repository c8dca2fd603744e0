/*
 * Passes what scripts log, draw or fail to catch on to the engine's log, the console, the kept
 * debug lines and the platform's crash report. The Bind_ functions convert script arguments to
 * native values and keep no changeable state here. Script code reaches them by the signatures in
 * kDebugBindings, whose table BindAllInternalCalls collects through GetDebugBindings. The context
 * lookup and the unhandled-exception report check for the main thread; the other calls do not.
 */
#include "Player/Export/Debug/DebugExport.h"

#include "Runtime/Core/Containers/String.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/DebugLines.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Threads/CurrentThread.h"

#define TRELM_LOG_SOURCE "Runtime/Export/Debug/Debug.bindings"

namespace
{
    // The script's log types 0 to 4 as record modes (error, assert, warning, log, exception);
    // any other value logs as an assert.
    int32_t ModeOfLogType(int32_t logType)
    {
        static const int32_t kModes[] = {0x100, 0x200000, 0x200, 0x400, 0x20000};
        // The range check comes before the array access, so a negative or too large type never
        // indexes kModes. Type 2 gives 0x200; types -1 and 5 both give 0x200000, the same as type
        // 1.
        return logType >= 0 && logType < 5 ? kModes[logType] : 0x200000;
    }

    constexpr int32_t kScriptingRecord = 0x4000;
    constexpr int32_t kOptionNoStackTrace = 1;

    // The context counts only on the main thread.
    int32_t ContextInstanceID(ScriptingObjectPtr context)
    {
        // An ID of 0 stands for no context. The thread is checked before the wrapper is looked up,
        // so a call from another thread still logs its message, just without the object.
        return context != nullptr && IsMainThread() ? Scripting::GetInstanceIDFromScriptWrapper(context) : 0;
    }

    void Bind_DebugLogHandler_Internal_Log(int32_t logType, int32_t options, ScriptingStringPtr message, ScriptingObjectPtr context)
    {
        Marshalling::StringArgument text(message);
        // A warning (type 2) starts as 0x200 | 0x4000 = 0x4200; the option below can only add a
        // flag to that.
        int32_t mode = ModeOfLogType(logType) | kScriptingRecord;
        if ((options & kOptionNoStackTrace) != 0)
            mode |= LogMode::kDontAttachStackTrace;
        // The message goes in as an argument, never as the format, so a percent sign in a script's
        // text is printed as it stands.
        TRELM_LOG_MODE(mode, 48, ContextInstanceID(context), "%s", text.ToCoreString().c_str());
    }

    void Bind_DebugLogHandler_Internal_LogException(ScriptingExceptionPtr exception, ScriptingObjectPtr context)
    {
        if (exception != nullptr)
            Scripting::LogException(exception, ContextInstanceID(context), nullptr, true);
    }

    // The player draws no debug lines; it keeps this frame's for whoever reads them.
    void Bind_Debug_DrawLine_Injected(const void* start, const void* end, const void* colour, float duration, Marshalling::ScriptingBool depthTest)
    {
        // The three pointers are the addresses of the script's values and are read without a null
        // check. Those values must have the same memory layout as Vector3f and ColorRGBAf.
        DebugLines::Add(DebugLine{*static_cast<const Vector3f*>(start), *static_cast<const Vector3f*>(end), *static_cast<const ColorRGBAf*>(colour),
                                  duration, Marshalling::BoolArgument(depthTest)});
    }

    // Straight to the console: no log record, no stack trace.
    void Bind_TrelmLogWriter_WriteStringToTrelmLogImpl(ScriptingStringPtr text)
    {
        Marshalling::StringArgument converted(text);
        printf_console("%s", converted.ToCoreString().c_str());
    }

    Marshalling::ScriptingBool Bind_Debug_get_isDebugBuild()
    {
        const BuildSettings* settings = GetBuildSettingsPtr();
        // Before build settings exist the answer is false, not an error.
        return settings != nullptr && settings->isDebugBuild;
    }

    // An unhandled script exception (the runtime logged the exception itself before), on the
    // main thread only: the platform records it for its crash report and ends the process.
    // Without a platform to do so it is logged as one error record and the process goes on.
    void IPhoneHandleUnhandledManagedException(const core::string& type, const core::string& message, const core::string& stackTrace)
    {
        if (!IsMainThread())
            return;
        // PlatformText is only a pointer and a size into the caller's strings, so the platform
        // must copy whatever it keeps after the call. True means it took the report, and the log
        // record is skipped.
        if (PlatformReportUnhandledException(PlatformText{type.c_str(), type.size()}, PlatformText{message.c_str(), message.size()},
                                             PlatformText{stackTrace.c_str(), stackTrace.size()}))
            return;
        // The script's own stack trace is already part of the text, so the record is marked to get
        // no other.
        DebugStringToFileFormat("Runtime/Export/Debug/DebugExport", __LINE__, LogMode::kError | LogMode::kDontAttachStackTrace, 0,
                                "Unhandled script exception reported: %s: %s\n%s", type.c_str(), message.c_str(), stackTrace.c_str());
    }

    void Bind_UnhandledExceptionHandler_iOSNativeUnhandledExceptionHandler(ScriptingStringPtr type, ScriptingStringPtr message, ScriptingStringPtr stackTrace)
    {
        Marshalling::StringArgument typeText(type), messageText(message), stackTraceText(stackTrace);
        // The converted strings are temporaries that live until this call returns, which is long
        // enough for the references and the pointers taken from them.
        IPhoneHandleUnhandledManagedException(typeText.ToCoreString(), messageText.ToCoreString(), stackTraceText.ToCoreString());
    }

    // Each string must match the script method's full signature, with & for arguments passed by
    // address. A changed parameter needs changing in both the string and the function.
    const InternalCallBinding kDebugBindings[] = {
        {"TrelmEngine.DebugLogHandler::Internal_Log(TrelmEngine.LogType,TrelmEngine.LogOption,System.String,TrelmEngine.Object)",
         BindingFunction(&Bind_DebugLogHandler_Internal_Log)},
        {"TrelmEngine.DebugLogHandler::Internal_LogException(System.Exception,TrelmEngine.Object)",
         BindingFunction(&Bind_DebugLogHandler_Internal_LogException)},
        {"TrelmEngine.Debug::DrawLine_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&,TrelmEngine.Color&,System.Single,System.Boolean)",
         BindingFunction(&Bind_Debug_DrawLine_Injected)},
        {"TrelmEngine.Debug::get_isDebugBuild()", BindingFunction(&Bind_Debug_get_isDebugBuild)},
        {"TrelmEngine.TrelmLogWriter::WriteStringToTrelmLogImpl(System.String)", BindingFunction(&Bind_TrelmLogWriter_WriteStringToTrelmLogImpl)},
        {"TrelmEngine.UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler(System.String,System.String,System.String)",
         BindingFunction(&Bind_UnhandledExceptionHandler_iOSNativeUnhandledExceptionHandler)},
    };

    const InternalCallBindingTable kDebugBindingTable = {"Runtime/Export/Debug/DebugExport", kDebugBindings, sizeof(kDebugBindings) / sizeof(kDebugBindings[0])};
}

const InternalCallBindingTable& GetDebugBindings()
{
    return kDebugBindingTable;
}
