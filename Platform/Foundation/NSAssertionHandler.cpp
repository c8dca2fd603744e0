#include "Platform/Foundation/NSAssertionHandler.h"

#include "Platform/Foundation/NSLog.h"

#include <cstdlib>

NSAssertionHandler& NSAssertionHandler::currentHandler()
{
    static NSAssertionHandler handler;
    return handler;
}

void NSAssertionHandler::handleFailureInMethod(const char*, const char* file, int line, const char* message)
{
    NSLog("%s:%d: %s", file, line, message);
}

void NSAssertionHandler::handleFatalFailure(const char* file, int line, const char* message)
{
    NSLog("%s:%d: %s", file, line, message);
    std::abort();
}
