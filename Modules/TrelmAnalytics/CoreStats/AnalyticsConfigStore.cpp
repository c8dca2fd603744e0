/*
 * Turns a configuration text into a tree of AnalyticsConfigValue and tells the registered modules
 * about it. ApplyText hashes the text, and for a new hash walks it with a JSONRead driving
 * TreeBuilder, swaps the tree into m_Values and runs the section callbacks. The ready callbacks
 * follow in either case. All of that happens under one hold of m_Mutex, which is recursive, so a
 * callback can call FindObject or ForgetHash on the same thread.
 */
#include "Modules/TrelmAnalytics/CoreStats/AnalyticsConfigStore.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONValueVisitor.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/SpookyHash.h"

namespace
{
    // Builds the value tree from the reader's walk.
    class TreeBuilder : public JSONValueVisitor
    {
    public:
        explicit TreeBuilder(AnalyticsConfigValue& root) : m_Root(root) {}

        void Null() override { Next(); }
        void Bool(bool value) override
        {
            AnalyticsConfigValue& v = Next();
            v.kind = AnalyticsConfigValue::kBool;
            v.boolean = value;
        }
        void Int32(int32_t value) override
        {
            AnalyticsConfigValue& v = Next();
            v.kind = AnalyticsConfigValue::kInt32;
            v.integer = value;
        }
        void Int64(int64_t value) override
        {
            AnalyticsConfigValue& v = Next();
            v.kind = AnalyticsConfigValue::kInt64;
            v.integer = value;
        }
        void UInt64(uint64_t value) override
        {
            AnalyticsConfigValue& v = Next();
            v.kind = AnalyticsConfigValue::kUInt64;
            v.unsignedValue = value;
        }
        void Double(double value) override
        {
            AnalyticsConfigValue& v = Next();
            v.kind = AnalyticsConfigValue::kDouble;
            v.number = value;
        }
        void String(const char* text, size_t length) override
        {
            AnalyticsConfigValue& v = Next();
            v.kind = AnalyticsConfigValue::kString;
            v.text.assign(text, length);
        }
        void BeginArray() override
        {
            AnalyticsConfigValue& v = Next();
            v.kind = AnalyticsConfigValue::kArray;
            m_Open.push_back(&v);
        }
        void EndArray() override { m_Open.pop_back(); }
        void BeginObject() override
        {
            AnalyticsConfigValue& v = Next();
            v.kind = AnalyticsConfigValue::kObject;
            m_Open.push_back(&v);
        }
        void Key(const char* text, size_t length) override { m_Key.assign(text, length); }
        void EndObject() override { m_Open.pop_back(); }

    private:
        // Where the next value goes: the root, an array's new element or an object's member
        // (replacing an earlier one of the same name).
        AnalyticsConfigValue& Next()
        {
            // With {"a":[1]} the object takes the root, the array takes members["a"] and the 1 is
            // appended to its elements.
            if (m_Open.empty())
                return m_Root;
            AnalyticsConfigValue& parent = *m_Open.back();
            if (parent.kind == AnalyticsConfigValue::kArray)
                return parent.elements.emplace_back();
            // One m_Key serves every depth because a member's slot is picked here, before the keys
            // of a nested object overwrite it.
            AnalyticsConfigValue& member = parent.members[m_Key];
            // Without the reset a duplicate key would mix two values: for
            // {"k":{"x":1},"k":{"y":2}} the second object would still hold x.
            member = AnalyticsConfigValue();
            return member;
        }

        AnalyticsConfigValue& m_Root;
        // The chain of open containers, innermost last. The pointers stay valid while elements
        // grow, since only the innermost container gets new values and the siblings a reallocation
        // moves are already closed.
        std::vector<AnalyticsConfigValue*> m_Open;
        core::string m_Key;
    };
}

const AnalyticsConfigValue* AnalyticsConfigValue::Find(const char* key) const
{
    if (kind != kObject)
        return nullptr;
    // The key string serves this lookup only, hence the temporary label; GetSectionCallbacks uses
    // the service's label because its key may stay in the map.
    const auto found = members.find(core::string(key, kMemTempAlloc));
    return found != members.end() ? &found->second : nullptr;
}

AnalyticsConfigStore::AnalyticsConfigStore() = default;

void AnalyticsConfigStore::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes the other owners' writes visible before the delete.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TRELM_DELETE(this, kMemCloudService);
}

AnalyticsConfigStore::SectionCallbacks& AnalyticsConfigStore::GetSectionCallbacks(const char* key)
{
    // Entries are not erased while the store lives, so a returned reference stays good until the
    // store is destroyed.
    std::unique_ptr<SectionCallbacks>& callbacks = m_Sections[core::string(key, kMemCloudService)];
    if (callbacks == nullptr)
        callbacks = std::make_unique<SectionCallbacks>();
    return *callbacks;
}

void AnalyticsConfigStore::ForgetHash()
{
    std::lock_guard hold(m_Mutex);
    // Clearing the flag is enough: m_Hash keeps its old value, but ApplyText does not compare it
    // while m_HasHash is false.
    m_HasHash = false;
}

void AnalyticsConfigStore::ApplyText(const core::string& text, bool responded, bool success, int32_t responseCode)
{
    std::lock_guard hold(m_Mutex);
    m_LastResponseCode = responseCode;
    bool changed = false;
    if (success)
    {
        uint64_t hash[2] = {0, 0};
        SpookyHash::Hash128(text.c_str(), text.size(), &hash[0], &hash[1]);
        // m_HasHash keeps the zeros m_Hash starts with from counting as an earlier text.
        if (!m_HasHash || hash[0] != m_Hash[0] || hash[1] != m_Hash[1])
        {
            changed = true;
            m_HasHash = true;
            m_Hash[0] = hash[0];
            m_Hash[1] = hash[1];
            m_Responded = responded;
            JSONRead reader(text.c_str(), 0, kMemTempAlloc);
            AnalyticsConfigValue values;
            TreeBuilder builder(values);
            VisitJSONValue(reader, builder);
            // The new tree is in place before the section callbacks run, so a FindObject call from
            // one of them sees the new values.
            m_Values = std::move(values);
            for (auto& [key, callbacks] : m_Sections)
                callbacks->Invoke(key, reader, responded, m_Values.Find(key.c_str()) != nullptr);
        }
    }
    m_Ready.Invoke(responded, changed, responseCode);
}

const AnalyticsConfigValue* AnalyticsConfigStore::FindObject(const char* key) const
{
    std::lock_guard hold(m_Mutex);
    // The lock taken here ends on return, and the pointer leads into m_Values, so only the
    // caller's own hold on GetMutex() keeps a changed text from replacing the value while it is
    // read.
    const AnalyticsConfigValue* value = m_Values.Find(key);
    return value != nullptr && value->kind == AnalyticsConfigValue::kObject ? value : nullptr;
}
