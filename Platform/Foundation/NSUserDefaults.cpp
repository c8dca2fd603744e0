/*
 * Keeps preferences as key and value pairs in one file and writes the whole file again when a
 * value is set. Opening a store clears leftovers of unfinished writes, then reads the file; one
 * that does not parse is set aside and the previous generation is tried in its place. Setters go
 * through Store, which undoes the change in memory if Write fails, while removals mark the store
 * dirty until synchronize or the next set. Registered defaults live in a separate map that is not
 * written and answers for keys without a stored value.
 */
#include "Platform/Foundation/NSUserDefaults.h"

#include "Platform/Foundation/AtomicFileWrite.h"
#include "Platform/Foundation/BoundedFileRead.h"
#include "Platform/Foundation/FoundationPaths.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/SystemLanguages.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
    std::string FolderOf(const std::string& path)
    {
        const size_t slash = path.rfind('/');
        // "a/b" gives "a", "/b" gives "/" and "b" gives ".", so the result can be opened as a
        // folder.
        return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    }

    bool WriteAtomically(const char* path, const std::string& bytes)
    {
        return WriteFileAtomically(path, bytes.data(), bytes.size());
    }

    // Damaged files kept aside: "<file>.corrupt", then "<file>.corrupt.2" and on, up to this many.
    constexpr int kMaxDamagedCopies = 8;

    std::string DamagedCopyName(const std::string& path, int copy)
    {
        // Copy 1 ends in ".corrupt", copy 2 in ".corrupt.2" and copy 8 in ".corrupt.8".
        return copy == 1 ? path + ".corrupt" : path + ".corrupt." + std::to_string(copy);
    }

    bool Exists(const std::string& path)
    {
        struct stat status;
        // lstat does not follow links, so a dangling symbolic link also counts as a name that is
        // taken.
        return lstat(path.c_str(), &status) == 0;
    }

    // The first free copy's name; empty when every copy is taken.
    std::string FreeDamagedCopyName(const std::string& path)
    {
        for (int copy = 1; copy <= kMaxDamagedCopies; ++copy)
        {
            std::string name = DamagedCopyName(path, copy);
            if (!Exists(name))
                return name;
        }
        return std::string();
    }

    // The generation before the last write: "<file>.previous", made through a hard link, so the
    // newest good file never leaves the folder while the next one is written.
    std::string PreviousName(const std::string& path)
    {
        return path + ".previous";
    }

    // Keeps the file as it stands as the previous generation, replacing the older one; a file that
    // is not there (the first write, or a damaged one moved aside) leaves the previous as it is.
    bool KeepPreviousGeneration(const std::string& path, std::string& error)
    {
        const std::string linkName = PreviousName(path) + ".link";
        // link fails if its new name exists. A link can remain from an earlier call, also one that
        // succeeded: rename does nothing when both names already are the same file, as after a
        // write that failed once the generation was kept.
        unlink(linkName.c_str());
        if (link(path.c_str(), linkName.c_str()) != 0)
        {
            if (errno == ENOENT)
                return true;
            error = std::strerror(errno);
            return false;
        }
        // rename replaces the older generation in one step, so a previous file exists throughout.
        if (rename(linkName.c_str(), PreviousName(path).c_str()) != 0)
        {
            error = std::strerror(errno);
            unlink(linkName.c_str());
            return false;
        }
        return true;
    }

    // Whether name is one of WriteAtomically's temporaries of the file named base:
    // "<base>." and mkstemp's six letters or digits.
    bool IsTemporaryOf(const char* name, const std::string& base)
    {
        const size_t length = strlen(name);
        // The length is compared first, which keeps the later reads inside name. For the base
        // "a.preferences" of 13 characters, "a.preferences.Xy12Zz" has 20 and fits, while
        // "a.preferences.corrupt" has 21 and does not.
        if (length != base.size() + 7 || base.compare(0, base.size(), name, base.size()) != 0 || name[base.size()] != '.')
            return false;
        for (size_t i = base.size() + 1; i < length; ++i)
        {
            const char c = name[i];
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
                return false;
        }
        return true;
    }

    // A writer killed between making its temporary file (or the previous generation's link) and
    // renaming it leaves it behind; one process owns a store, so at open every one is stale.
    void RemoveStaleTemporaries(const std::string& path)
    {
        const std::string folder = FolderOf(path);
        const size_t slash = path.rfind('/');
        const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
        DIR* directory = opendir(folder.c_str());
        if (directory == nullptr)
            return;
        // Names are gathered first, so the folder does not change while readdir walks it.
        std::vector<std::string> stale;
        while (const dirent* entry = readdir(directory))
            if (IsTemporaryOf(entry->d_name, base) || base + ".previous.link" == entry->d_name)
                stale.push_back(folder + "/" + entry->d_name);
        closedir(directory);
        for (const std::string& temporary : stale)
        {
            struct stat status;
            // Only regular files are removed; a folder or symbolic link with a matching name
            // stays.
            if (lstat(temporary.c_str(), &status) == 0 && S_ISREG(status.st_mode) && unlink(temporary.c_str()) == 0)
                NSLog("NSUserDefaults: removed %s, left by a write that did not finish", temporary.c_str());
        }
    }

    NSUserDefaults::FileWriter s_Writer = &WriteAtomically;
    std::unique_ptr<NSUserDefaults> s_Standard;

    std::string StandardFilePath()
    {
        const char* bundle = std::getenv("TRELM_BUNDLE_PATH");
        if (bundle != nullptr && bundle[0] != '\0')
        {
            std::string path(bundle);
            // Without this "/x/App/" would give a file named ".preferences" inside the bundle;
            // with it the file is "/x/App.preferences", beside the bundle.
            while (path.size() > 1 && path.back() == '/')
                path.pop_back();
            return path + ".preferences";
        }
        const char* library = TrelmLibraryPath();
        // An empty path means a store without a file: Load reads nothing and Write fails.
        if (library == nullptr)
            return std::string();
        const std::string folder = std::string(library) + "/Preferences";
        // Usually the folder exists already and mkdir fails with EEXIST, so its result is not
        // checked.
        mkdir(folder.c_str(), 0700);
        return folder + "/trelm.preferences";
    }
}

NSUserDefaults& NSUserDefaults::standardUserDefaults()
{
    // Created at the first call, and the file is read then, so the environment variable must be
    // set before it.
    if (s_Standard == nullptr)
        s_Standard.reset(new NSUserDefaults(StandardFilePath()));
    return *s_Standard;
}

void NSUserDefaults::ResetStandardUserDefaults()
{
    // References from earlier calls end here; the next call builds a new store and reads the file
    // again.
    s_Standard.reset();
}

void NSUserDefaults::SetFileWriter(FileWriter writer)
{
    // Null brings back the atomic writer. The writer is shared by all stores and is looked up at
    // each write.
    s_Writer = writer != nullptr ? writer : &WriteAtomically;
}

NSUserDefaults::NSUserDefaults(std::string path) : m_Path(std::move(path))
{
    Load();
}

void NSUserDefaults::Load()
{
    if (m_Path.empty())
        return;
    // Runs before the first write of this store, so it cannot remove a temporary file of its own.
    RemoveStaleTemporaries(m_Path);
    std::string bytes;
    const BoundedReadResult result = ReadFileWithinBound(m_Path.c_str(), UserDefaultsFile::kMaxFileBytes, bytes, BoundedReadSource::kRegularFile);
    if (result.status == BoundedReadStatus::kFailed && result.error == ENOENT)
    {
        // No store: an earlier generation left beside it belongs to a store that was deleted, and
        // must not come back should this new one's file be damaged.
        const std::string previous = PreviousName(m_Path);
        struct stat status;
        if (lstat(previous.c_str(), &status) == 0 && S_ISREG(status.st_mode) && unlink(previous.c_str()) == 0)
            NSLog("NSUserDefaults: %s is not there; %s, left from an earlier store, is removed", m_Path.c_str(), previous.c_str());
        return;
    }
    const bool tooLarge = result.status == BoundedReadStatus::kTooLarge;
    std::string error = tooLarge ? "larger than the store holds" : "it cannot be read";
    // Handles a file that was read but is too large or does not parse. A read that failed for a
    // reason other than ENOENT goes on to the end of the method, where the file is left alone.
    if (result.status != BoundedReadStatus::kFailed && (tooLarge || !UserDefaultsFile::Parse(bytes.data(), bytes.size(), m_Values, error)))
    {
        // Each damaged file is kept, up to the bound: a second one never replaces the first.
        const std::string aside = FreeDamagedCopyName(m_Path);
        std::string keptText;
        if (aside.empty())
            keptText = std::to_string(kMaxDamagedCopies) + " damaged copies are kept already, so this one is not";
        else
        {
            const bool kept = rename(m_Path.c_str(), aside.c_str()) == 0;
            keptText = (kept ? "it is kept aside as " : "it could not be moved aside to ") + aside;
        }
        // Drops whatever the failed Parse may have put in the map before the earlier file is
        // parsed into it.
        m_Values.clear();
        // The generation before it holds every value but the last write's.
        const std::string previous = PreviousName(m_Path);
        std::string previousBytes;
        std::string previousError;
        const BoundedReadResult previousRead =
            ReadFileWithinBound(previous.c_str(), UserDefaultsFile::kMaxFileBytes, previousBytes, BoundedReadSource::kRegularFile);
        if (previousRead.status == BoundedReadStatus::kRead &&
            UserDefaultsFile::Parse(previousBytes.data(), previousBytes.size(), m_Values, previousError))
        {
            NSLog("NSUserDefaults: %s does not read (%s); %s, and the preferences start from the last good file, %s", m_Path.c_str(),
                  error.c_str(), keptText.c_str(), previous.c_str());
            // The store's file again at once, so the next start reads it whatever this run does.
            Write();
        }
        else
        {
            // The earlier file may also have failed partway through parsing, so the store starts
            // from nothing, not from a part of it.
            m_Values.clear();
            NSLog("NSUserDefaults: %s does not read (%s); %s, and the preferences start empty (%s)", m_Path.c_str(), error.c_str(),
                  keptText.c_str(), previousRead.status == BoundedReadStatus::kFailed && previousRead.error == ENOENT
                      ? "no earlier file is kept"
                      : ("the earlier file " + previous + " does not read either").c_str());
        }
        return;
    }
    if (result.status == BoundedReadStatus::kFailed)
    {
        // Makes every later Write fail, so an existing file that could not be opened, for lack of
        // permission for example, is not replaced by a nearly empty one.
        m_Unreadable = true;
        NSLog("NSUserDefaults: %s cannot be read (%s); the preferences start empty and nothing is written over it", m_Path.c_str(),
              std::strerror(result.error));
    }
}

bool NSUserDefaults::Store(const std::string& key, UserDefaultsValue value)
{
    // Checked before the map is touched, so a refused key or text leaves no trace; a size equal to
    // the limit is accepted.
    if (key.size() > UserDefaultsFile::kMaxKeyBytes || value.text.size() > UserDefaultsFile::kMaxTextBytes)
        return false;
    // try_emplace leaves an existing entry as it is, so its old value can be saved for the undo.
    // For a new key, added is true and the undo is to erase it.
    auto [entry, added] = m_Values.try_emplace(key);
    UserDefaultsValue previous = std::move(entry->second);
    entry->second = std::move(value);
    if (Write())
        return true;
    // After a failed write, a key that held 3 and was set to 5 reads 3 again, so memory does not
    // show a value the caller was told was not stored.
    if (added)
        m_Values.erase(entry);
    else
        entry->second = std::move(previous);
    return false;
}

bool NSUserDefaults::Write()
{
    const std::string bytes = UserDefaultsFile::Format(m_Values);
    if (m_Path.empty() || m_Unreadable || bytes.size() > UserDefaultsFile::kMaxFileBytes)
    {
        // The dirty mark makes a later synchronize try again.
        m_Dirty = true;
        return false;
    }
    std::string error;
    // Must come before the writer, while m_Path still names the old contents. The attempt is made
    // on every write; m_PreviousLost just limits the log to one line, and a failure here does not
    // stop the write.
    if (!KeepPreviousGeneration(m_Path, error) && !m_PreviousLost)
    {
        m_PreviousLost = true;
        NSLog("NSUserDefaults: %s cannot be kept as %s (%s); the writes go on without an earlier generation", m_Path.c_str(),
              PreviousName(m_Path).c_str(), error.c_str());
    }
    if (!s_Writer(m_Path.c_str(), bytes))
    {
        m_Dirty = true;
        return false;
    }
    m_Dirty = false;
    return true;
}

bool NSUserDefaults::setInteger(const std::string& key, int32_t value)
{
    UserDefaultsValue stored;
    // The code tells which field holds the value: integer for 'i', number for 'f' and text for
    // '@'.
    stored.code = 'i';
    stored.integer = value;
    return Store(key, std::move(stored));
}

bool NSUserDefaults::setFloat(const std::string& key, float value)
{
    UserDefaultsValue stored;
    stored.code = 'f';
    stored.number = value;
    return Store(key, std::move(stored));
}

bool NSUserDefaults::setString(const std::string& key, const std::string& text)
{
    UserDefaultsValue stored;
    stored.code = '@';
    stored.text = text;
    return Store(key, std::move(stored));
}

const UserDefaultsValue* NSUserDefaults::objectForKey(const std::string& key) const
{
    // A stored value hides a registered one. The pointer leads into the map, so it ends when its
    // entry is removed.
    auto found = m_Values.find(key);
    if (found != m_Values.end())
        return &found->second;
    auto registered = m_Registered.find(key);
    return registered != m_Registered.end() ? &registered->second : nullptr;
}

void NSUserDefaults::registerDefaults(const NSDictionary& defaults)
{
    for (const std::string& key : defaults.allKeys())
    {
        const NSObject* object = defaults.objectForKey(key.c_str());
        // A string keeps the code a new value starts with; numbers set their own, and any other
        // object, or null, is registered as '?'.
        UserDefaultsValue value;
        if (const NSNumber* number = dynamic_cast<const NSNumber*>(object))
        {
            value.code = number->isBoolean() ? 'c' : 'q';
            value.integer = number->longLongValue();
        }
        else if (const NSString* text = dynamic_cast<const NSString*>(object))
            value.text = text->UTF8String();
        else
            value.code = '?';
        // Registering a key again replaces its earlier default, while the stored values and the
        // dirty mark stay as they are.
        m_Registered[key] = std::move(value);
    }
}

UserDefaultsValues NSUserDefaults::dictionaryRepresentation() const
{
    // Stored values are laid over the defaults: a key registered as 5 and stored as 7 comes out as
    // 7.
    UserDefaultsValues both = m_Registered;
    for (const auto& [key, value] : m_Values)
        both[key] = value;
    return both;
}

void NSUserDefaults::removeObjectForKey(const std::string& key)
{
    // The file keeps the key until the next write; removing a key that is not stored leaves
    // nothing to write.
    if (m_Values.erase(key) != 0)
        m_Dirty = true;
}

void NSUserDefaults::removeAllObjects()
{
    if (!m_Values.empty())
        m_Dirty = true;
    m_Values.clear();
}

bool NSUserDefaults::synchronize()
{
    // With no change pending it succeeds without touching the file.
    return !m_Dirty || Write();
}

std::vector<std::string> NSUserDefaults::stringArrayForKey(const std::string& key) const
{
    // This one key is answered from the host's languages, not from the store; other keys give an
    // empty list.
    return key == "AppleLanguages" ? TrelmHostPreferredLanguages() : std::vector<std::string>();
}
