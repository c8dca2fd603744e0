/*
 * Hands an exception that reached std::terminate to the registered handler. Setting a handler
 * stores it atomically and, the first time, puts OnTerminate in front of the current terminate
 * handler. OnTerminate rethrows the exception to learn its type and text, calls the handler, then
 * passes on to the terminate handler it replaced.
 */
#include "Platform/Foundation/NSException.h"

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <mutex>
#include <typeinfo>

namespace
{
    std::atomic<NSUncaughtExceptionHandler*> g_Handler{nullptr};
    std::terminate_handler g_PreviousTerminate = nullptr;
    std::once_flag g_TerminateInstalled;

    std::string Demangled(const char* name)
    {
        int status = 0;
        // Returns a malloc'ed buffer, hence the free below; on failure the raw name is kept.
        // "St13runtime_error" becomes "std::runtime_error".
        char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
        std::string text = status == 0 && readable != nullptr ? readable : name;
        std::free(readable);
        return text;
    }

    std::vector<std::string> CallStackSymbols()
    {
        void* frames[64];
        const int count = backtrace(frames, 64);
        std::vector<std::string> symbols;
        if (char** lines = backtrace_symbols(frames, count))
        {
            // The pointers and their text share one allocation, so the strings are copied before
            // the single free.
            symbols.assign(lines, lines + count);
            std::free(lines);
        }
        return symbols;
    }

    // A C++ exception that escaped the run loop reaches the uncaught-exception handler as a
    // platform exception before the process ends, as the platform's own runtime does.
    [[noreturn]] void OnTerminate()
    {
        static std::atomic<bool> entered{false};
        NSUncaughtExceptionHandler* handler = g_Handler.load(std::memory_order_acquire);
        std::exception_ptr escaped = std::current_exception();
        // The handler runs at most once, even if it terminates itself or a second thread gets
        // here. A terminate without an exception skips it.
        if (!entered.exchange(true) && handler != nullptr && escaped != nullptr)
        {
            std::string name = "unknown C++ exception", reason;
            try
            {
                std::rethrow_exception(escaped);
            }
            catch (const std::exception& exception)
            {
                name = Demangled(typeid(exception).name());
                reason = exception.what();
            }
            catch (...)
            {
            }
            NSException* exception = new NSException(name, reason, CallStackSymbols());
            handler(exception);
            exception->release();
        }
        if (g_PreviousTerminate != nullptr)
            g_PreviousTerminate();
        std::abort();
    }
}

NSUncaughtExceptionHandler* NSGetUncaughtExceptionHandler()
{
    return g_Handler.load(std::memory_order_acquire);
}

void NSSetUncaughtExceptionHandler(NSUncaughtExceptionHandler* handler)
{
    g_Handler.store(handler, std::memory_order_release);
    // Once only: a second install would save OnTerminate as its own predecessor and recurse.
    // Setting null later leaves OnTerminate installed but skips the handler.
    std::call_once(g_TerminateInstalled, [] { g_PreviousTerminate = std::set_terminate(OnTerminate); });
}
