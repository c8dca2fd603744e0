// JsonObject::ToWebForm: a node's elements as the text fields of a web form.
#include "Scripts/Game/Online/JsonObject.h"

#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/WebRequest/WebForm.h"

#include <string>

namespace Game
{
TrelmEngine::WebForm* JsonObject::ToWebForm()
{
    TrelmEngine::WebForm* form = TrelmEngine::WebForm::New();
    const int32_t count = values != nullptr ? values->Count() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        JsonObject* element = (*values)[i];
        if (element == nullptr)
            continue;
        // Without a key, the field is named by the element's index and not by a running count: an
        // array with an absent element at 1 gives the names 0 and 2.
        Tarnix::String* name = IsObject() && keys != nullptr && i < keys->Count() ? (*keys)[i] : Tarnix::String::New(std::to_string(i).c_str());
        std::string value = Tarnix::Utf8Of(element->Print(false));
        // Takes out the quotes inside the text as well as the outer pair that Print adds;
        // backslashes stay.
        if (element->IsString())
            std::erase(value, '"');
        form->AddField(name, Tarnix::String::NewWithLength(value.data(), value.size()));
    }
    return form;
}
} // namespace Game
