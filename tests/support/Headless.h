// Headless test fixture: a fresh runtime with in-memory preferences, a fixed seed,
// fixed frame times and a captured log.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace rwtest {

class HeadlessTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        rw::RuntimeOptions options;
        options.inMemoryPrefs = true;
        options.seed = 1234;
        runtime = std::make_unique<rw::Runtime>(options);
    }
    void TearDown() override { runtime.reset(); }

    void Step(int frames = 1, float dt = kFrame) { runtime->StepFrames(frames, dt); }

    rw::MemoryLogSink log;
    std::unique_ptr<rw::Runtime> runtime;
};

} // namespace rwtest
