#pragma once
// Makes the C library's numbers use a decimal comma for a test's lifetime (LC_NUMERIC), so a
// test can show that its text output does not follow the host's locale. The locale is one the
// system has ("de_DE.UTF-8" and kin) or, when none is installed, one compiled with localedef
// into a scratch folder. Restores the previous LC_NUMERIC when destroyed. Main thread only:
// setlocale is process-wide.

#include "TestSupport/Core/ScratchFolder.h"

#include <string>

class CommaDecimalLocale
{
public:
    CommaDecimalLocale();
    ~CommaDecimalLocale();
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    // False when no comma locale could be found or made; Error() says why.
    bool IsActive() const { return m_Active; }
    const std::string& Error() const { return m_Error; }

    // Compiles de_DE.UTF-8 into folder/de_DE.UTF-8 with localedef, run without a shell (the
    // path is one argument, whatever it holds). False, with why in error, when localedef cannot
    // start, is stopped by a signal or reports that it wrote nothing.
    static bool Compile(const std::string& folder, std::string& error);

private:
    ScratchFolder m_Folder;
    std::string m_Previous;
    std::string m_Error;
    bool m_Active = false;
};
