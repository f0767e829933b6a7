// TestScript: the target frame rate, set each frame.
#include "game/washing/TestScript.h"

#include "engine/Time.h"

void TestScript::Update() { rw::Application::SetTargetFrameRate(frameRate); }
