/*
 * Joins several handlers into one and asks them from the last added to the first, so a later
 * handler hides earlier ones. Operations that answer yes or no are tried until one handler says
 * true, while queries such as size or type go to the first handler in which the entry exists.
 * Entries are bound to the chain itself, so operations on them come back through this search.
 */
#include "Runtime/VirtualFileSystem/HandlerChain.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

// True at the first handler (last added first) for which call answers true.
#define TRELM_CHAIN_ANY(call) \
    for (size_t i = m_Handlers.size(); i-- > 0;) \
        if (m_Handlers[i]->call) \
            return true; \
    return false

HandlerChain::HandlerChain(MemLabelId label) : m_Handlers(label)
{
}

// Only the pointer is kept, so the handler must not be null and has to live as long as the chain
// uses it. The order of adding sets the precedence.
void HandlerChain::AddHandler(FileSystemHandler* handler)
{
    m_Handlers.push_back(handler);
}

FileSystemHandler* HandlerChain::FirstWhereExists(FileSystemEntry& entry)
{
    // The index is tested before it is lowered, so three handlers are visited as 2, 1, 0 and an
    // empty chain is not entered.
    for (size_t i = m_Handlers.size(); i-- > 0;)
        if (m_Handlers[i]->Exists(entry))
            return m_Handlers[i];
    return nullptr;
}

// A refusal passes the same entry on to the next handler, so the file may be opened by an older
// handler when a newer one fails.
bool HandlerChain::Open(FileSystemEntry& entry, FileOpenMode mode, uint32_t flags) { TRELM_CHAIN_ANY(Open(entry, mode, flags)); }
bool HandlerChain::HandlesPath(const char* path) { TRELM_CHAIN_ANY(HandlesPath(path)); }
bool HandlerChain::IsAbsolutePath(const char* path) { TRELM_CHAIN_ANY(IsAbsolutePath(path)); }
bool HandlerChain::GetParentDirectory(const char* path, core::string& parent) { TRELM_CHAIN_ANY(GetParentDirectory(path, parent)); }
bool HandlerChain::ChangeFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t flags) { TRELM_CHAIN_ANY(ChangeFileFlags(entry, mask, flags)); }
bool HandlerChain::MakeFile(FileSystemEntry& entry) { TRELM_CHAIN_ANY(MakeFile(entry)); }
bool HandlerChain::MakeDirectory(FileSystemEntry& entry) { TRELM_CHAIN_ANY(MakeDirectory(entry)); }
// Stops at the first success, so the same path in an earlier handler remains and becomes visible.
bool HandlerChain::Delete(FileSystemEntry& entry, bool recursive) { TRELM_CHAIN_ANY(Delete(entry, recursive)); }
bool HandlerChain::ResolveRealPath(FileSystemEntry& entry, FileSystemEntry& resolved) { TRELM_CHAIN_ANY(ResolveRealPath(entry, resolved)); }
bool HandlerChain::Lock(FileSystemEntry& entry, FileLockType type) { TRELM_CHAIN_ANY(Lock(entry, type)); }
bool HandlerChain::IsLocked(FileSystemEntry& entry) { TRELM_CHAIN_ANY(IsLocked(entry)); }
bool HandlerChain::Copy(FileSystemEntry& from, FileSystemEntry& to) { TRELM_CHAIN_ANY(Copy(from, to)); }
bool HandlerChain::Move(FileSystemEntry& from, FileSystemEntry& to) { TRELM_CHAIN_ANY(Move(from, to)); }
bool HandlerChain::GetPhysicalLocation(FileSystemEntry& entry, core::string& path, uint64_t& offset, uint64_t& size) { TRELM_CHAIN_ANY(GetPhysicalLocation(entry, path, offset, size)); }
bool HandlerChain::Exists(FileSystemEntry& entry) { TRELM_CHAIN_ANY(Exists(entry)); }

uint64_t HandlerChain::GetSize(FileSystemEntry& entry)
{
    FileSystemHandler* handler = FirstWhereExists(entry);
    return handler != nullptr ? handler->GetSize(entry) : 0;
}

// Asking for any true answer would be wrong here: a file in the newest handler answers false, and
// a directory of the same path in an older one would then win.
bool HandlerChain::IsDirectory(FileSystemEntry& entry)
{
    FileSystemHandler* handler = FirstWhereExists(entry);
    return handler != nullptr && handler->IsDirectory(entry);
}

bool HandlerChain::IsFlag4Set(FileSystemEntry& entry)
{
    FileSystemHandler* handler = FirstWhereExists(entry);
    return handler != nullptr && handler->IsFlag4Set(entry);
}

bool HandlerChain::IsSymLink(FileSystemEntry& entry)
{
    FileSystemHandler* handler = FirstWhereExists(entry);
    return handler != nullptr && handler->IsSymLink(entry);
}

DateTime HandlerChain::GetLastModified(FileSystemEntry& entry)
{
    FileSystemHandler* handler = FirstWhereExists(entry);
    return handler != nullptr ? handler->GetLastModified(entry) : 0;
}

core::string HandlerChain::ToAbsolutePath(const char* path)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        core::string absolute = m_Handlers[i]->ToAbsolutePath(path);
        // An unchanged path means that this handler had nothing to add, so the next one is asked.
        if (!absolute.EqualsCString(path))
            return absolute;
    }
    return core::string(path);
}

const char* HandlerChain::GetLastPathComponent(const char* path)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
        if (const char* component = m_Handlers[i]->GetLastPathComponent(path))
            return component;
    return nullptr;
}

void HandlerChain::InitEntry(FileSystemEntry& entry)
{
    entry.Bind(this, this);
}

bool HandlerChain::Enumerate(FileSystemEntry& entry, DirectoryListing& listing, bool recursive, uint64_t& totalSize, uint32_t flags)
{
    bool any = false;
    // Visits all handlers without stopping, since their entries and sizes add up. The |= always
    // makes the call, whereas || would skip the rest after the first true.
    for (size_t i = m_Handlers.size(); i-- > 0;)
        any |= m_Handlers[i]->Enumerate(entry, listing, recursive, totalSize, flags);
    return any;
}
