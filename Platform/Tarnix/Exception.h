#pragma once
// Exception classes of the core library, and raising them from C++ script code. A raised
// script exception travels as a C++ ManagedException that holds a strong GC handle on the
// exception object (C++ exception memory is not scanned by the collector).
#include "Platform/Tarnix/Object.h"

#include <cstdint>
#include <exception>

namespace Tarnix
{
class Image;

class Exception : public Object
{
    TARNIX_CLASS(Exception, Object)

public:
    String* GetMessage() const { return m_Message; }

    // A new exception of `klass` (System.Exception or a subclass) with a UTF-8 message; null
    // when the class is no exception class or the collector is out of memory.
    static Exception* Create(Class* klass, const char* message);
    // The same for a class found by (image, namespace, name); null when it is missing.
    static Exception* Create(Image* image, const char* nameSpace, const char* name, const char* message);
    // The same for a class of the core library ("System", "ArgumentException").
    static Exception* FromName(const char* nameSpace, const char* name, const char* message);
    // "Namespace.Class:Method (ParameterTypes)" lines, innermost first, of the methods invoked on
    // the creating thread when the exception was created (or first raised); may be null.
    String* GetStackTrace() const { return m_StackTrace; }

    String* m_Message;
    Exception* m_InnerException;
    String* m_StackTrace;
    int32_t m_HResult;
};

class SystemException : public Exception
{
    TARNIX_CLASS(SystemException, Exception)
};
class NullReferenceException : public SystemException
{
    TARNIX_CLASS(NullReferenceException, SystemException)
};
class IndexOutOfRangeException : public SystemException
{
    TARNIX_CLASS(IndexOutOfRangeException, SystemException)
};
class InvalidCastException : public SystemException
{
    TARNIX_CLASS(InvalidCastException, SystemException)
};
class InvalidOperationException : public SystemException
{
    TARNIX_CLASS(InvalidOperationException, SystemException)
};
class ObjectDisposedException : public InvalidOperationException
{
    TARNIX_CLASS(ObjectDisposedException, InvalidOperationException)
};
class OutOfMemoryException : public SystemException
{
    TARNIX_CLASS(OutOfMemoryException, SystemException)
};
class MissingMethodException : public SystemException
{
    TARNIX_CLASS(MissingMethodException, SystemException)
};
class NotImplementedException : public SystemException
{
    TARNIX_CLASS(NotImplementedException, SystemException)
};
class KeyNotFoundException : public SystemException
{
    TARNIX_CLASS(KeyNotFoundException, SystemException)
};
class ArithmeticException : public SystemException
{
    TARNIX_CLASS(ArithmeticException, SystemException)
};
// A checked conversion whose value does not fit.
class OverflowException : public ArithmeticException
{
    TARNIX_CLASS(OverflowException, ArithmeticException)
};
// A composite format text that is malformed or names a missing argument.
class FormatException : public SystemException
{
    TARNIX_CLASS(FormatException, SystemException)
};
class ArgumentException : public SystemException
{
    TARNIX_CLASS(ArgumentException, SystemException)

public:
    String* m_ParamName;
};
class ArgumentNullException : public ArgumentException
{
    TARNIX_CLASS(ArgumentNullException, ArgumentException)

public:
    // The runtime's argument-null exception for a parameter: message "Value cannot be null.",
    // followed by "\nParameter name: <name>" when a name is given.
    static ArgumentNullException* New(const char* parameterName);
};
class ArgumentOutOfRangeException : public ArgumentException
{
    TARNIX_CLASS(ArgumentOutOfRangeException, ArgumentException)
};

class SynchronizationLockException : public SystemException
{
    TARNIX_CLASS(SynchronizationLockException, SystemException)
};
class TypeInitializationException : public SystemException
{
    TARNIX_CLASS(TypeInitializationException, SystemException)
};

// An operation the class does not offer (an enumerator's Reset, say).
class NotSupportedException : public SystemException
{
    TARNIX_CLASS(NotSupportedException, SystemException)
};
// What a method invoked through reflection raised, as its inner exception.
class TargetInvocationException : public Exception
{
    TARNIX_CLASS(TargetInvocationException, Exception)

public:
    // "Exception has been thrown by the target of an invocation." around `inner`; the shared
    // out-of-memory exception when it cannot be made.
    static Exception* New(Exception* inner);
};
// The file operations' failures (System.IO.File).
class IOException : public SystemException
{
    TARNIX_CLASS(IOException, SystemException)
};
class FileNotFoundException : public IOException
{
    TARNIX_CLASS(FileNotFoundException, IOException)
};
class UnauthorizedAccessException : public SystemException
{
    TARNIX_CLASS(UnauthorizedAccessException, SystemException)
};
// A socket or address-lookup failure (System.Net.Sockets) with its socket error code (11001
// host not found, 11002 try again, 11003 no recovery, 11004 no data, -1 any other).
class SocketException : public SystemException
{
    TARNIX_CLASS(SocketException, SystemException)

public:
    // Null when the collector is out of memory.
    static SocketException* New(int32_t errorCode, const char* message);
    int32_t GetErrorCode() const { return m_NativeErrorCode; }

    int32_t m_NativeErrorCode;
};

class ManagedException : public std::exception
{
public:
    explicit ManagedException(Exception* exception);
    ManagedException(const ManagedException& other);
    ManagedException& operator=(const ManagedException&) = delete;
    ~ManagedException() override;

    Exception* GetException() const;
    // Script-side catch by class: the exception when it is of `klass` or a subclass, else null.
    //   catch (const ManagedException& e) { if (auto* x = e.As<ArgumentException>()) ... else throw; }
    Exception* GetExceptionOf(const Class* klass) const;
    template<class E>
    E* As() const { return static_cast<E*>(GetExceptionOf(E::StaticClass())); }
    const char* what() const noexcept override { return "script exception"; }

private:
    uint32_t m_Handle;
};

// Throws the exception as a ManagedException (null: a NullReferenceException); never returns.
[[noreturn]] void Raise(Exception* exception);
// Creates an exception of `klass` with the message and raises it; a preallocated
// OutOfMemoryException is raised when the exception cannot be created.
[[noreturn]] void RaiseNew(Class* klass, const char* message);
// The same for an ArgumentException or a subclass, naming the parameter at fault.
[[noreturn]] void RaiseWithParameter(Class* klass, const char* message, const char* parameterName);
// Creates the runtime's shared out-of-memory exception; called once by Initialize.
void CreateOutOfMemoryException();
// The shared exception that stands for std::bad_alloc and failed exception allocations.
Exception* GetOutOfMemoryException();
} // namespace Tarnix
