#pragma once
// The JSON value model's printer: one resumable walk of the tree, kept in script objects so
// that a stepwise print may stop at any node and go on in a later frame. Print runs it to the
// end at once; PrintStepwise stops it whenever the shared stopwatch passed the step budget.
// A container's frame is pushed only down to JsonObject::kMaxDepth, so the walk's stack has a
// fixed size.
#include "Scripts/Game/Online/JsonObject.h"

namespace Game
{
class JsonPrinter : public Tarnix::Object
{
    TARNIX_CLASS(JsonPrinter, Tarnix::Object)
public:
    static JsonPrinter* New(JsonObject* root, bool pretty, bool paced);
    // True when the print is finished; false when it stopped for a step (paced only).
    bool Run();
    Tarnix::String* GetText();

    // The node to visit next and its depth (hasPending).
    JsonObject* pending;
    // The open containers, one per depth, with the next element index and whether an element
    // (and its separator) was written.
    Tarnix::ArrayOf<JsonObject*>* frames;
    Tarnix::ArrayOf<int32_t>* nextIndex;
    Tarnix::ArrayOf<bool>* wrote;
    Tarnix::ArrayOf<char16_t>* chars;
    int32_t length;
    int32_t top;
    int32_t pendingDepth;
    bool hasPending;
    bool pretty;
    bool paced;
    // The pending visit already stopped for its step.
    bool stepTaken;

private:
    void Append(char16_t c);
    void Append(const char16_t* units, int32_t count);
    void AppendAscii(const char* ascii, int32_t count);
    void Tabs(int32_t count);
    void Reserve(int32_t more);
    void Visit(JsonObject* node);
    void GrowFrames();
    void ChildDone();
};

// PrintStepwise's sequence: null steps, then the text.
class JsonPrintSteps : public Tarnix::Object
{
    TARNIX_CLASS(JsonPrintSteps, Tarnix::Object)
public:
    static JsonPrintSteps* New(JsonObject* root, bool pretty);
    bool MoveNext();
    Tarnix::Object* GetCurrent() { return current; }
    void Reset() {}

    JsonObject* root;
    JsonPrinter* printer;
    Tarnix::Object* current;
    int32_t state;
    bool pretty;
};

// MakeRawStepwise's sequence: the print's null steps; at the end the node is Raw.
class JsonRawSteps : public Tarnix::Object
{
    TARNIX_CLASS(JsonRawSteps, Tarnix::Object)
public:
    static JsonRawSteps* New(JsonObject* node);
    bool MoveNext();
    Tarnix::Object* GetCurrent() { return nullptr; }
    void Reset() {}

    JsonObject* node;
    JsonPrintSteps* print;
    int32_t state;
};

void RegisterJsonPrinter(Tarnix::Image* game);
} // namespace Game
