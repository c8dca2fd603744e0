#pragma once
// The descriptor of one subsystem a plug-in offers (one entry of its manifest), the base every
// kind's descriptor derives from, and XRJsonObject, one kind's descriptors read from one
// manifest. One prototype descriptor of each kind, never filled from a manifest, stands for the
// kind in the subsystem manager: it parses the kind's entries and publishes its C interface.
// Main thread.

#include "Modules/XR/XRLifecycle.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class XRSubsystem;
class XRJsonObject;
struct XRPluginManifest;

// A descriptor served by another plug-in's library and provider (manifest "managedInfo").
struct XRManagedProviderDescriptor
{
    core::string supportName{kMemVR};
    core::string supportVersion{kMemVR};

    static const char* GetTypeString() { return "XRManagedProviderDescriptor"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(supportName, "supportName");
        transfer.Transfer(supportVersion, "supportVersion");
    }
};

class XRSubsystemDescriptor
{
public:
    XRSubsystemDescriptor();
    virtual ~XRSubsystemDescriptor();

    // A new instance of the kind's subsystem; null when none can be made.
    virtual XRSubsystem* CreateSubsystem() = 0;
    // The kind's descriptors of a manifest's text (prototypes only); never null.
    virtual XRJsonObject* ParseManifest(const char* text) = 0;
    // The slot of XRScriptingClasses holding the kind's script descriptor class.
    virtual size_t GetDescriptorClassEntry() const = 0;
    // Publishes the kind's C interface (prototypes only).
    virtual void RegisterPluginInterface() = 0;
    // The kind's array in a manifest ("displays").
    virtual const char* GetManifestKey() const = 0;
    // The kind's bit for the legacy VR override: none in the base.
    virtual uint32_t GetLegacyVRKindMask() const { return 0; }

    // The members every kind's entry has; a kind's Transfer reads them, then its own.
    template<class TransferFunction>
    void TransferCommon(TransferFunction& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Transfer(overrideLegacyVR, "overrideLegacyVR");
        transfer.Transfer(managedInfo, "managedInfo");
        transfer.Transfer(disablesLegacyVR, "disablesLegacyVR");
    }

    struct Provider
    {
        XRSubsystemDescriptor* descriptor;
        XRLifecycleProvider lifecycle; // all null until a plug-in registers
    };

    core::string id{kMemVR};
    bool overrideLegacyVR = false;
    XRPluginManifest* plugin = nullptr; // not owned; set when the manifest is accepted
    Provider provider;
    XRManagedProviderDescriptor managedInfo;
    bool disablesLegacyVR = false;

    XRSubsystemDescriptor(const XRSubsystemDescriptor&) = delete;
    XRSubsystemDescriptor& operator=(const XRSubsystemDescriptor&) = delete;
};

class XRJsonObject
{
public:
    virtual ~XRJsonObject() = default;
    virtual uint32_t GetCount() const = 0;
    virtual XRSubsystemDescriptor* GetDescriptor(uint32_t index) = 0;

    const char* GetManifestKey() const { return m_Key; }

protected:
    explicit XRJsonObject(const char* key) : m_Key(key) {}

private:
    const char* m_Key;
};

// Parses one kind's array of a manifest into descriptors of class Descriptor, which has a
// default constructor and a Transfer reading its entry (TransferCommon, then its own members).
// Defined in XRManifestParse.h, which the kinds' .cpp files include.
template<class Descriptor>
XRJsonObject* ParseKindManifest(const char* text, const char* key);
