#pragma once
// NSUserDefaults: the platform's user defaults, as far as the player's preferences use them:
// values under byte-string keys, each kept with its type code (UserDefaultsFile.h), in one file:
// "<bundle>.preferences" beside the bundle when $TRELM_BUNDLE_PATH is set (the host's --bundle,
// and tests), else "Preferences/trelm.preferences" in the sandbox's Library (FoundationPaths.h).
// Keys never reach the path. The file is read on first use; a file that does not parse is kept
// aside as "<file>.corrupt" ("<file>.corrupt.2" and on for later ones, up to eight copies; past
// them it is not kept), logged once, and the store starts from "<file>.previous", the file as it
// stood before the last write, written back as the store's file at once (empty when that does
// not read either). A store whose file is not there removes a "<file>.previous" left beside it.
// Temporary files of writes that did not finish ("<file>." and six letters or digits,
// "<file>.previous.link") are removed at open: one process owns a store.
//
// Every set writes the whole store at once, atomically (the file as it stands linked as
// "<file>.previous", a temporary file beside it, fsync, rename); a set that cannot be written,
// or whose key or text is over the bounds, is undone and answers false. Removals reach the file
// with the next write or synchronize. Main thread.

#include "Platform/Foundation/UserDefaultsFile.h"

#include <cstdint>
#include <string>
#include <vector>

class NSDictionary;

class NSUserDefaults
{
public:
    static NSUserDefaults& standardUserDefaults();

    bool setInteger(const std::string& key, int32_t value);
    bool setFloat(const std::string& key, float value);
    bool setString(const std::string& key, const std::string& text);
    // The application's value under the key, else the registered default; null when neither
    // layer holds one. Valid until the next change.
    const UserDefaultsValue* objectForKey(const std::string& key) const;
    // Registers defaults for this run only (never written out): a lookup sees them where the
    // application has no value, and sets and removals never touch them. A key registered again
    // takes the later value. Booleans read back with code "c", integers "q", texts "@"; any
    // other property-list value is there with code "?" (neither number nor text).
    void registerDefaults(const NSDictionary& defaults);
    // Every key of both layers with the value a lookup sees.
    UserDefaultsValues dictionaryRepresentation() const;
    // An array of the system's global domain: "AppleLanguages", the preferred languages
    // (SystemLanguages.h); empty for any other key (this store holds no arrays).
    std::vector<std::string> stringArrayForKey(const std::string& key) const;
    void removeObjectForKey(const std::string& key);
    // Every application value removed (the registered defaults stay).
    void removeAllObjects();
    // Writes the store now when it changed since the last write; false when that failed.
    bool synchronize();

    const std::string& filePath() const { return m_Path; }

    // What writes the file's bytes: by default a temporary file beside path, fsync, rename and
    // an fsync of the folder. Tests install failures. Null restores the default.
    typedef bool (*FileWriter)(const char* path, const std::string& bytes);
    static void SetFileWriter(FileWriter writer);
    // Forgets the standard store, so the next use reads the file again (a restart). Tests only.
    static void ResetStandardUserDefaults();

    explicit NSUserDefaults(std::string path);

private:
    void Load();
    bool Store(const std::string& key, UserDefaultsValue value);
    bool Write();

    std::string m_Path; // empty: no folder to keep the file in, so nothing can be written
    UserDefaultsValues m_Values;
    UserDefaultsValues m_Registered;
    bool m_Dirty = false;
    // The file is there but could not be read: writing would replace what it holds, so every
    // write is refused for this store's life.
    bool m_Unreadable = false;
    // The previous generation could not be kept (said once).
    bool m_PreviousLost = false;
};
