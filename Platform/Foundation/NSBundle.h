#pragma once
// The main bundle (TrelmBundlePath): its Info file and its resources. Main thread.

#include <memory>
#include <string>

class NSDictionary;
class NSObject;
class NSURL;

class NSBundle
{
public:
    static NSBundle& mainBundle();
    // A bundle over a file URL's folder; null when the URL names no folder.
    static std::unique_ptr<NSBundle> bundleWithURL(const NSURL* url);

    // The value under key in the bundle's "Info.plist" (a dictionary, read once, at most 4 MiB);
    // null without the file, the key, or when the file is no dictionary. Valid until Reset.
    NSObject* objectForInfoDictionaryKey(const char* key);
    // The whole Info file; null without one. Valid until Reset.
    const NSDictionary* infoDictionary();
    // The Info file's "CFBundleIdentifier"; "" when absent or no text.
    std::string bundleIdentifier();
    // The running program's file (/proc/self/exe resolved); "" when it cannot be read.
    std::string executablePath() const;
    // "<bundle>/<name>.<type>" when that is a regular file; "" otherwise. Storyboards
    // ("storyboardc") and nibs ("nib") are never found: this system cannot load them. A name
    // holding "/" or "..", or empty, finds nothing, so no name reaches outside the bundle.
    std::string pathForResource(const char* name, const char* type) const;
    // The file URL of "<bundle>/<name>.<extension>", a file or a folder, with one reference for
    // the caller; null when absent. Names are refused as pathForResource refuses them.
    NSURL* URLForResource(const char* name, const char* extension) const;

    // Forgets the Info file, so the next query reads it again. Tests only.
    static void Reset();

private:
    NSBundle() = default;
    explicit NSBundle(std::string folder) : m_Folder(std::move(folder)) {}
    // Null when there is none.
    const char* Folder() const;
    void ReadInfo();
    std::string ResourcePath(const char* name, const char* type, bool folderAllowed) const;

    std::string m_Folder; // empty: the main bundle's (TrelmBundlePath)

    NSObject* m_Info = nullptr;
    bool m_InfoRead = false;
};

// Info-file helpers: a boolean (NSNumber) or a text (NSString) value; fallback when missing or
// of another type.
bool NSBundleInfoBool(const char* key, bool fallback);
// Null when missing or no text.
const char* NSBundleInfoString(const char* key);
// An integer (NSNumber), or a text's leading integer as intValue reads it; fallback when missing.
int NSBundleInfoInt(const char* key, int fallback);
