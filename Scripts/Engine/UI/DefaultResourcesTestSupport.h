#pragma once
// The engine's default resources as the data builder writes them (the built-in "Arial.ttf"
// among them), readable through the built-in resource table from Open until Close.
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "TestSupport/Core/ScratchFolder.h"

namespace CanvasUITest
{
class DefaultResourcesScope
{
public:
    // False when the data builder fails to write them.
    bool Open();
    void Close();

private:
    PathNamePersistentManager m_Manager;
    ScratchFolder m_Scratch;
};
} // namespace CanvasUITest
