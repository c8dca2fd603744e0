#pragma once
// The widget kit's tests: a fixture over the kit's test program (OxbelTestMain: every binding
// bound, the engine's script images and the game image with the kit), with the managers the
// script API reaches, the log captured, and the game objects it makes destroyed at the end.
#include "TestSupport/ScriptKits/ScriptKitFixture.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

namespace OxbelTest
{
namespace TE = TrelmEngine;

using ScriptKitTest::Alive;
using ScriptKitTest::Raised;
using ScriptKitTest::Text;
using ScriptKitTest::Utf8;

class OxbelFixture : public ScriptKitTest::ScriptKitFixture
{
};
} // namespace OxbelTest
