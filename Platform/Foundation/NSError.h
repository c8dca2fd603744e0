#pragma once
// An error with the text the platform shows a person. Any thread.

#include "Platform/Foundation/NSObject.h"

#include <string>
#include <utility>

class NSError : public NSObject
{
public:
    explicit NSError(std::string localizedDescription) : m_Description(std::move(localizedDescription)) {}
    const std::string& localizedDescription() const { return m_Description; }

private:
    std::string m_Description;
};
