#pragma once
// A platform exception (NSException) and the process's handler for one that no code caught,
// called just before the process ends. Once a handler is set, a C++ exception that escapes to
// std::terminate reaches it too, as an NSException named by the exception's type, with its
// what() as the reason. Any thread.
#include "Platform/Foundation/NSObject.h"

#include <string>
#include <vector>

class NSException : public NSObject
{
public:
    NSException(std::string name, std::string reason, std::vector<std::string> callStackSymbols = {})
        : m_Name(std::move(name)), m_Reason(std::move(reason)), m_CallStackSymbols(std::move(callStackSymbols)) {}

    const std::string& name() const { return m_Name; }
    const std::string& reason() const { return m_Reason; }
    const std::vector<std::string>& callStackSymbols() const { return m_CallStackSymbols; }

private:
    std::string m_Name;
    std::string m_Reason;
    std::vector<std::string> m_CallStackSymbols;
};

using NSUncaughtExceptionHandler = void(NSException* exception);

NSUncaughtExceptionHandler* NSGetUncaughtExceptionHandler();
void NSSetUncaughtExceptionHandler(NSUncaughtExceptionHandler* handler);
