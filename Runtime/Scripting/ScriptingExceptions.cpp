/*
 * Builds script exceptions from printf-style text, raises them into script callers, and turns
 * exceptions that reached native code into log records. The factories format into a fixed stack
 * buffer and then ask Tarnix for the exception object; a raise is the same work followed by
 * RaiseManagedException. LogException offers an exception to the script handler, extracts its text
 * and writes a record unless the handler took it. A per-thread depth count, shared by the
 * LogException calls on that thread, decides which path a report takes.
 */
#include "Runtime/Scripting/ScriptingExceptions.h"

#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptingInvokers.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstdio>

namespace
{
    const char* const kCoreModuleAssembly = "TrelmEngine.CoreModule.dll";

    // Reports in progress on this thread; a nested one runs no script code (a handler or a text
    // extraction that throws every time would otherwise report itself without end).
    thread_local int t_ReportDepth = 0;

    // Counts by construction and destruction, so the depth drops again on LogException's early
    // return and when the stack unwinds. A count left raised would send later reports on this
    // thread down the nested path, past the handler.
    struct ReportScope
    {
        ReportScope() { ++t_ReportDepth; }
        ~ReportScope() { --t_ReportDepth; }
    };

    // vsnprintf stores at most 5119 characters and the terminator, so a 9000-character text
    // arrives as its first 5119. It also uses up args: a caller may only va_end the list
    // afterwards, not format from it again.
    ScriptingExceptionPtr CreateFormatted(const char* nameSpace, const char* className, const char* format, va_list args)
    {
        char message[Scripting::kExceptionMessageBufferSize];
        vsnprintf(message, sizeof(message), format, args);
        return Tarnix::Exception::FromName(nameSpace, className, message);
    }

    // The text is formatted once, ahead of the lookup, because args can't be walked twice and both
    // outcomes need it. The fallback is taken when the image isn't found and also when Create
    // answers null; the result is then a System.Exception, which a script catch of TrelmException
    // doesn't match.
    ScriptingExceptionPtr CreateTrelmFormatted(const char* format, va_list args)
    {
        char message[Scripting::kExceptionMessageBufferSize];
        vsnprintf(message, sizeof(message), format, args);
        if (Tarnix::Image* coreModule = Tarnix::Image::Find(kCoreModuleAssembly))
        {
            if (ScriptingExceptionPtr exception = Tarnix::Exception::Create(coreModule, "TrelmEngine", "TrelmException", message))
                return exception;
        }
        // Without the core module the message still reaches the script caller.
        return Tarnix::Exception::FromName("System", "Exception", message);
    }

    // The two traces cross names here: processedStackTrace becomes the record's stackTrace, while
    // info.stackTrace becomes consoleStackTrace. The context travels as an ID, not as a pointer,
    // so the record can still name an object that the handler destroyed.
    void WriteRecord(const char* message, const char* className, const ScriptingExceptionInfo& info, int32_t instanceID, bool forward)
    {
        LogRecord record;
        record.message = message;
        record.exceptionClassName = className;
        record.stackTrace = info.processedStackTrace.c_str();
        record.consoleStackTrace = info.stackTrace.c_str();
        record.errorNumber = info.errorNumber;
        record.file = info.file.c_str();
        record.line = info.line;
        record.mode = LogMode::kScriptingWarning | LogMode::kException | LogMode::kDirectToPrinter; // 0x420100
        record.instanceID = instanceID;
        record.identifier = 0;
        record.forwardToCallbacks = forward;
        LogDebugRecord(record);
    }
}

namespace Scripting
{
    ScriptingExceptionPtr CreateManagedExceptionV(const char* nameSpace, const char* className, const char* format, va_list args)
    {
        return CreateFormatted(nameSpace, className, format, args);
    }

    ScriptingExceptionPtr CreateManagedException(const char* nameSpace, const char* className, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        ScriptingExceptionPtr exception = CreateFormatted(nameSpace, className, format, args);
        va_end(args);
        return exception;
    }

// A variadic function can't pass its "..." on to another one, so each factory needs its own
// va_start and va_end around CreateFormatted; the macro supplies that body.
// CreateArgumentException("a %d", 1) gives a System.ArgumentException with the message "a 1".
#define TRELM_SYSTEM_EXCEPTION_FACTORY(Function, ClassName)                       \
    ScriptingExceptionPtr Function(const char* format, ...)                      \
    {                                                                            \
        va_list args;                                                            \
        va_start(args, format);                                                  \
        ScriptingExceptionPtr exception = CreateFormatted("System", ClassName, format, args); \
        va_end(args);                                                            \
        return exception;                                                        \
    }
    TRELM_SYSTEM_EXCEPTION_FACTORY(CreateArgumentException, "ArgumentException")
    TRELM_SYSTEM_EXCEPTION_FACTORY(CreateNullReferenceException, "NullReferenceException")
    TRELM_SYSTEM_EXCEPTION_FACTORY(CreateInvalidOperationException, "InvalidOperationException")
    TRELM_SYSTEM_EXCEPTION_FACTORY(CreateIndexOutOfRangeException, "IndexOutOfRangeException")
#undef TRELM_SYSTEM_EXCEPTION_FACTORY

    ScriptingExceptionPtr CreateTrelmException(const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        ScriptingExceptionPtr exception = CreateTrelmFormatted(format, args);
        va_end(args);
        return exception;
    }

    ScriptingExceptionPtr CreateNullReferenceException()
    {
        return Tarnix::Exception::FromName("System", "NullReferenceException", "");
    }

    // parameterName is handed on as it is, not as a format, so a percent sign in it isn't expanded
    // here.
    ScriptingExceptionPtr CreateArgumentNullException(const char* parameterName)
    {
        return Tarnix::ArgumentNullException::New(parameterName);
    }

    void RaiseException(const char* nameSpace, const char* className, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        ScriptingExceptionPtr exception = CreateFormatted(nameSpace, className, format, args);
        // The list is closed before the raise, since RaiseManagedException doesn't come back and
        // nothing after it would run.
        va_end(args);
        RaiseManagedException(exception);
    }

#define TRELM_SYSTEM_EXCEPTION_RAISE(Function, ClassName)                         \
    void Function(const char* format, ...)                                       \
    {                                                                            \
        va_list args;                                                            \
        va_start(args, format);                                                  \
        ScriptingExceptionPtr exception = CreateFormatted("System", ClassName, format, args); \
        va_end(args);                                                            \
        RaiseManagedException(exception);                                        \
    }
    TRELM_SYSTEM_EXCEPTION_RAISE(RaiseNullReferenceException, "NullReferenceException")
    TRELM_SYSTEM_EXCEPTION_RAISE(RaiseArgumentException, "ArgumentException")
#undef TRELM_SYSTEM_EXCEPTION_RAISE

    void RaiseSystemException(const char* className, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        ScriptingExceptionPtr exception = CreateFormatted("System", className, format, args);
        va_end(args);
        RaiseManagedException(exception);
    }

    void RaiseTrelmException(const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        ScriptingExceptionPtr exception = CreateTrelmFormatted(format, args);
        va_end(args);
        RaiseManagedException(exception);
    }

    void RaiseNullReferenceException()
    {
        RaiseManagedException(CreateNullReferenceException());
    }

    ScriptingObjectPtr GetContextObjectWrapper(int32_t instanceID)
    {
        if (instanceID == 0)
            return nullptr;
        return ScriptingWrapperFor(Object::IDToPointerMaybeLoad(instanceID, 0));
    }

    // Traced for a handler that throws: its exception enters here a second time, finds the count
    // at 1, is logged from its own message and returns. The first call then sees its exception as
    // not handled, extracts the text and writes the second record.
    void LogException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* prefix, bool forwardToCallbacks)
    {
        if (exception == nullptr)
            return;
        const char* className = GetClassName(GetObjectClass(exception));
        ScriptingExceptionInfo info;
        if (t_ReportDepth > 0)
        {
            // Nested: the runtime's own message, no handler, no script-side extraction.
            info.message = StringToCoreString(exception->GetMessage());
            info.file = kExceptionFileNotAvailable;
            info.line = -1;
        }
        else
        {
            // Opened before the context lookup, so an exception reported while that object loads
            // also counts as nested. It closes with this block, so WriteRecord below runs with the
            // depth back at its former value.
            ReportScope scope;
            ScriptingObjectPtr context = GetContextObjectWrapper(contextInstanceID);
            // No slot: an exception of the handler is reported through here (nested, so the
            // handler is not asked again) and counts as not handled.
            if (Invoke_Debug_CallOverridenDebugHandler(exception, context, nullptr))
                return;
            ExtractExceptionInfo(exception, info);
        }
        core::string message(kMemTempAlloc);
        // The prefix goes into the record alone; the handler isn't given it. "Error running
        // Refresh: " and the text "Failure: boom" become "Error running Refresh: Failure: boom".
        if (prefix != nullptr)
            message = prefix;
        message += info.message;
        WriteRecord(message.c_str(), className, info, contextInstanceID, forwardToCallbacks);
    }
}
