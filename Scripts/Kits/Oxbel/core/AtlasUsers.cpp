/*
 * Holds the table and the link through which atlas and font changes reach their users, skipping
 * entries that no class has filled.
 */
#include "Scripts/Kits/Oxbel/core/AtlasUsers.h"

#include <initializer_list>

namespace Oxbel
{
namespace
{
// Count is the number of rows, not a valid row.
AtlasUserRow g_Rows[int(AtlasUser::Count)];
}

AtlasUserRow& GetAtlasUserRow(AtlasUser user)
{
    return g_Rows[int(user)];
}

void RefreshAtlasUsers(TrelmEngine::Object* atlas)
{
    for (const AtlasUserRow& row : g_Rows)
        if (row.refresh != nullptr)
            row.refresh(atlas);
}

void ReplaceAtlasUsers(TrelmEngine::Object* before, TrelmEngine::Object* after)
{
    // Font components come before font assets here, the reverse of table order, so the order is
    // spelled out.
    for (AtlasUser user : {AtlasUser::Sprites, AtlasUser::FontComponents, AtlasUser::FontAssets, AtlasUser::Labels})
        if (const AtlasUserRow& row = GetAtlasUserRow(user); row.replace != nullptr)
            row.replace(before, after);
}

FontLabelLink& GetFontLabelLink()
{
    // Every caller shares this one link.
    static FontLabelLink link;
    return link;
}

void RefreshFontLabels(TrelmEngine::Object* font)
{
    if (GetFontLabelLink().refreshLabels != nullptr)
        GetFontLabelLink().refreshLabels(font);
}
} // namespace Oxbel
