#include "Runtime/BaseClasses/PreloadData.h"

#include "Runtime/BaseClasses/ObjectFactory.h"

TRELM_IMPLEMENT_OBJECT_CLASS(PreloadData)

PreloadData::PreloadData(MemLabelId label)
    : Object(label), m_Assets(label)
{
}

void PreloadData::Reset()
{
    Super::Reset();
    m_Assets.clear();
}
