// Test entry point. An error line that no LogCapture of the test received is a failure: the
// program reports it and exits non-zero, so ctest marks that test failed.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/core/Log.h"

namespace {
bool g_unexpectedErrors = false;

class UnexpectedErrorListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { Engine::Log::ResetErrorCount(); }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        if (Engine::Log::ErrorCount() > 0) {
            std::fprintf(stderr, "[  ERROR   ] %s.%s wrote %d unexpected error line(s)\n",
                         info.test_suite_name(), info.name(), Engine::Log::ErrorCount());
            g_unexpectedErrors = true;
        }
    }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new UnexpectedErrorListener);
    const int result = RUN_ALL_TESTS();
    return result != 0 ? result : (g_unexpectedErrors ? 1 : 0);
}
