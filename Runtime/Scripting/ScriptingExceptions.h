#pragma once
// Script exceptions from native code: factories and raises for internal-call implementations
// (messages are formatted into 5,120 bytes, longer ones cut), and the reporting of exceptions
// that script code raised into native callers.
//
// Raises never return: the exception unwinds the native frames (running their clean-ups) to
// the script caller. Call them only from code that serves a script call.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstdarg>
#include <cstdint>

namespace Scripting
{
    constexpr int kExceptionMessageBufferSize = 5120;

    // --- Factories: the new exception, not raised ------------------------------------------------
    // A core-library class by namespace and name.
    ScriptingExceptionPtr CreateManagedExceptionV(const char* nameSpace, const char* className, const char* format, va_list args);
    ScriptingExceptionPtr CreateManagedException(const char* nameSpace, const char* className, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    ScriptingExceptionPtr CreateArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
    ScriptingExceptionPtr CreateNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
    ScriptingExceptionPtr CreateInvalidOperationException(const char* format, ...) __attribute__((format(printf, 1, 2)));
    ScriptingExceptionPtr CreateIndexOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // TrelmEngine.TrelmException from "TrelmEngine.CoreModule.dll".
    ScriptingExceptionPtr CreateTrelmException(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // An empty message.
    ScriptingExceptionPtr CreateNullReferenceException();
    // The runtime's own argument-null exception for the parameter.
    ScriptingExceptionPtr CreateArgumentNullException(const char* parameterName);

    // --- Raises --------------------------------------------------------------------------------------
    [[noreturn]] void RaiseException(const char* nameSpace, const char* className, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    [[noreturn]] void RaiseSystemException(const char* className, const char* format, ...) __attribute__((format(printf, 2, 3)));
    [[noreturn]] void RaiseNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
    [[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
    [[noreturn]] void RaiseTrelmException(const char* format, ...) __attribute__((format(printf, 1, 2)));
    [[noreturn]] void RaiseNullReferenceException();

    // --- Reporting -----------------------------------------------------------------------------------
    // Offers the exception to the script log handler first; unless it takes it, writes one
    // log record (mode 0x420100) with the exception's message (after prefix, when given),
    // class name, stack traces and the context ID. forwardToCallbacks goes to the record. A
    // report made while another is in progress on this thread (a handler or text extraction
    // that throws) is logged natively, without calling script code again.
    void LogException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* prefix, bool forwardToCallbacks);
    // Null for 0; else the script wrapper of that engine object (loaded when needed), null
    // when no live object has that ID.
    ScriptingObjectPtr GetContextObjectWrapper(int32_t instanceID);
}
