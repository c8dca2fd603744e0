#pragma once
// A test's own folder on disk, removed with everything below it.

#include <string>

// A fresh folder under the build tree (TRELM_TEST_SCRATCH) or /tmp; removed recursively,
// links not followed, when destroyed.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }
    void Write(const std::string& name, const std::string& contents) const;
    std::string Read(const std::string& name) const;
    void MakeFolder(const std::string& name) const;

private:
    std::string m_Path;
};
