#pragma once
// TrelmEngine.UnhandledExceptionHandler: subscribes to the domain's unhandled-exception event
// (the engine calls RegisterUECatcher once the script assemblies are open). An exception that
// escapes all script code is logged with its inner exceptions, outermost first, then its type
// name, message and trace go to the platform's native handler, which keeps them for the crash
// report.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class AppDomain;
class Exception;
class Image;
class UnhandledExceptionEventArgs;
class UnhandledExceptionEventHandler;
} // namespace Tarnix

namespace TrelmEngine
{
class UnhandledExceptionHandler : public Tarnix::Object
{
    TARNIX_CLASS(UnhandledExceptionHandler, Tarnix::Object)

public:
    // Adds the handler to the domain's event; twice adds it twice.
    static void RegisterUECatcher();
    static void OnUnhandledException(Tarnix::Object* sender, Tarnix::UnhandledExceptionEventArgs* arguments);
    // The title is not used.
    static void LogExceptionChain(Tarnix::String* title, Tarnix::Exception* exception);

    // Created on the first registration, then reused.
    static inline Tarnix::UnhandledExceptionEventHandler* s_HandlerDelegate = nullptr;
};

void RegisterUnhandledExceptionHandler(Tarnix::Image* coreModule);
} // namespace TrelmEngine
