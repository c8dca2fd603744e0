/*
 * Finds the plug-in manifests below the data folder and turns each into a record for the subsystem
 * manager. For each entry of the subsystems folder the scan reads the manifest text, parses its
 * top-level fields and hands over both record and text, since the kinds parse their own arrays
 * from that text later. The free-form "properties" object is walked by a visitor that flattens it
 * to one level.
 */
#include "Modules/XR/XRPluginManifest.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONValueVisitor.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"

#include <limits>

const char kXRManifestFileName[] = "TrelmSubsystemsManifest.json";
const char kXRSubsystemsFolderName[] = "TrelmSubsystems";

namespace
{
    // Walks the "properties" object: each top-level member becomes a property by its value's
    // JSON type; nested values are skipped whole.
    class PropertyReader final : public JSONValueVisitor
    {
    public:
        explicit PropertyReader(XRPluginManifest::Properties& properties) : m_Properties(properties) {}

        // Null is stored as a default property, so the key exists although it carries no value.
        // The 64-bit integers and the nested containers below are stored the same way.
        void Null() override { Store(XRPluginProperty()); }
        void Bool(bool value) override
        {
            XRPluginProperty property;
            property.type = XRPluginProperty::kBool;
            property.value.boolean = value;
            Store(property);
        }
        void Int32(int32_t value) override
        {
            XRPluginProperty property;
            property.type = XRPluginProperty::kInteger;
            property.value.integer = value;
            Store(property);
        }
        void Int64(int64_t) override { Store(XRPluginProperty()); }
        void UInt64(uint64_t) override { Store(XRPluginProperty()); }
        void Double(double value) override
        {
            XRPluginProperty property;
            property.type = XRPluginProperty::kNumber;
            property.value.number = value;
            Store(property);
        }
        void String(const char* text, size_t length) override
        {
            XRPluginProperty property;
            property.text.assign(text, length);
            Store(property);
        }
        void BeginArray() override { Open(); }
        void EndArray() override { Close(); }
        void BeginObject() override { Open(); }
        void Key(const char* text, size_t length) override
        {
            // Keys of nested objects are ignored, so m_Key keeps naming the top-level member being
            // read.
            if (m_Depth == 1)
                m_Key.assign(text, length);
        }
        void EndObject() override { Close(); }

    private:
        // The "properties" object itself is depth 1; a container member opens depth 2.
        void Open()
        {
            // Must run before the depth goes up, because Store acts at depth 1 only. With
            // {"a":1,"b":{"c":2}}, "a" is stored as 1; "b" gets a default property at depth 1,
            // then "c" and its 2 arrive at depth 2 and are dropped.
            if (m_Depth == 1)
                Store(XRPluginProperty());
            ++m_Depth;
        }
        void Close() { --m_Depth; }
        void Store(const XRPluginProperty& property)
        {
            // Also drops a plain value standing where the "properties" object belongs: it arrives
            // at depth 0.
            if (m_Depth != 1)
                return;
            // All three parts are overwritten, so when a key comes again the last value wins with
            // nothing left of the earlier one.
            XRPluginProperty& stored = m_Properties[m_Key];
            stored.type = property.type;
            stored.text = property.text;
            stored.value = property.value;
        }

        XRPluginManifest::Properties& m_Properties;
        core::string m_Key{kMemTempAlloc};
        int m_Depth = 0;
    };
}

void XRPluginManifest::ParseTopLevel(const char* text)
{
    JSONRead reader(text, 0, kMemTempAlloc);
    // Returns before any field is written. For a fresh record the scan's empty-name check is then
    // what discards the unreadable manifest.
    if (reader.HasParseError() || !reader.IsRootObject())
        return;
    reader.Transfer(name, "name");
    reader.Transfer(version, "version");
    reader.Transfer(libraryName, "libraryName");
    reader.Transfer(supportsManagedProviders, "supportsManagedProviders");
    // Cleared even when the manifest has no "properties", so that a record parsed again keeps no
    // old entries.
    properties.clear();
    const JSONValue* root = reader.GetCurrentNode();
    if (const JSONValue* members = JSONRead::GetChild(root, "properties"))
    {
        reader.SetCurrentNode(members);
        PropertyReader visitor(properties);
        VisitJSONValue(reader, visitor);
        // The reader is put back on the root, because the visit was started from a child node.
        reader.SetCurrentNode(root);
    }
}

void ScanXRManifests(XRSubsystemManager& manager, const char* dataFolder)
{
    const core::string folder = AppendPathName(dataFolder, kXRSubsystemsFolderName);
    PathSet entries;
    GetDirectoryContents(folder.c_str(), entries, kDirectoryContentsFullPath, nullptr);
    for (const core::string& entry : entries)
    {
        // Looks one level down only: an entry "foo" is asked for
        // "TrelmSubsystems/foo/TrelmSubsystemsManifest.json". Entries without that file are passed
        // over, and one bad manifest does not stop the rest.
        const core::string path = AppendPathName(entry, kXRManifestFileName);
        if (!IsFileCreated(path.c_str()))
            continue;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        if (!ReadFromFile(path.c_str(), bytes))
            continue;
        // The reader takes a NUL-terminated text.
        bytes.push_back(0);
        // Taken after the push_back, which may move the buffer. The text lives only until the end
        // of this iteration.
        const char* text = reinterpret_cast<const char*>(bytes.data());

        XRPluginManifest* record = TRELM_NEW(XRPluginManifest, kMemVR)();
        record->ParseTopLevel(text);
        if (record->name.empty())
        {
            TRELM_DELETE(record, kMemVR);
            continue;
        }
        record->manifestPath = path;
        // The record is handed to the manager complete with its path; from here on this loop
        // neither uses nor frees it.
        manager.AcceptPlugin(record, text);
    }
}
