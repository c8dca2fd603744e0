#pragma once
// An error with its domain, code and the text the platform shows a person. Any thread.

#include "Platform/Foundation/NSObject.h"

#include <string>
#include <utility>

class NSError : public NSObject
{
public:
    explicit NSError(std::string localizedDescription) : m_Description(std::move(localizedDescription)) {}
    NSError(std::string domain, long code, std::string localizedDescription, std::string localizedFailureReason = {})
        : m_Domain(std::move(domain)), m_Code(code), m_Description(std::move(localizedDescription)), m_FailureReason(std::move(localizedFailureReason)) {}
    const std::string& domain() const { return m_Domain; }
    long code() const { return m_Code; }
    const std::string& localizedDescription() const { return m_Description; }
    // Why it failed, when the error says; "" otherwise.
    const std::string& localizedFailureReason() const { return m_FailureReason; }

private:
    std::string m_Domain;
    long m_Code = 0;
    std::string m_Description;
    std::string m_FailureReason;
};
