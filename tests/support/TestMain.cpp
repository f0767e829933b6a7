// Test entry point: quiet console log (tests read the log through sinks instead).
#include <gtest/gtest.h>

#include "engine/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    rw::Log::SetConsoleLevel(rw::LogLevel::Error);
    return RUN_ALL_TESTS();
}
