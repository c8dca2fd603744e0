#include "Scripts/Kits/Oxbel/core/AtlasUsers.h"

namespace Oxbel
{
namespace
{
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
    for (const AtlasUserRow& row : g_Rows)
        if (row.replace != nullptr)
            row.replace(before, after);
}
} // namespace Oxbel
