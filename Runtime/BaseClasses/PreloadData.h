#pragma once
// PreloadData: the list of objects a player loads together with an assets file (object 1 of
// "globalgamemanagers.assets" names the assets the global managers use). Its file form belongs
// to the serialization layer.

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

class PreloadData : public Object
{
    TRELM_DECLARE_OBJECT_CLASS(PreloadData, Object)
public:
    explicit PreloadData(MemLabelId label);

    dynamic_array<PPtr<Object> >& GetAssets() { return m_Assets; }
    const dynamic_array<PPtr<Object> >& GetAssets() const { return m_Assets; }

    void Reset() override;

private:
    dynamic_array<PPtr<Object> > m_Assets;
};
