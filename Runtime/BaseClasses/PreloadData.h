#pragma once
// PreloadData: the list of assets a data file needs loaded with it, and the files it depends
// on. Every shared-assets file (and "globalgamemanagers.assets") holds one as local identifier 1;
// a scene load preloads its "m_Assets".

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/dynamic_array.h"

class PreloadData : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(PreloadData, NamedObject)
    TRELM_DECLARE_SERIALIZE(PreloadData)
public:
    explicit PreloadData(MemLabelId label);

    dynamic_array<PPtr<Object> >& GetAssets() { return m_Assets; }
    const dynamic_array<PPtr<Object> >& GetAssets() const { return m_Assets; }
    dynamic_array<core::string>& GetDependencies() { return m_Dependencies; }
    bool GetExplicitDataLayout() const { return m_ExplicitDataLayout; }
    void SetExplicitDataLayout(bool explicitLayout) { m_ExplicitDataLayout = explicitLayout; }

    void Reset() override;
    bool SpecialQuery() const override { return true; }

private:
    dynamic_array<PPtr<Object> > m_Assets;
    dynamic_array<core::string> m_Dependencies;
    bool m_ExplicitDataLayout;
};
