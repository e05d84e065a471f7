// The dummy Xorg of tests/xorg, one per test program, and what the
// Apply tests look at: the server's whole RandR state on a fresh
// connection, set to a known start before each test.
#ifndef DPY_TESTS_RANDR_SUPPORT_H
#define DPY_TESTS_RANDR_SUPPORT_H

#include <gtest/gtest.h>

#include "xorg_server.h"

#include <chrono>
#include <functional>
#include <string>

#include "randr.h"

namespace randrtest {

// The server of this test program; null until the environment set it up.
xorgtest::Xorg *server();
// Its display name, "" when Xorg cannot run here.
std::string display();
class XorgEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

// The state on a fresh connection (whose idea of the screen is the
// server's now).
randr::Snapshot record();
std::string describe(const randr::Snapshot &s);
// The start of every test: DUMMY0 800x600 at 0,0, primary; the rest off.
void start_state();
// Polls until pred() or the time is up; true when pred() held.
bool wait_until(const std::function<bool()> &pred, int timeout_ms);
// The width and height of the mode that DUMMY0 shows (0x0 when off).
std::pair<int, int> dummy0_mode();
double seconds_since(std::chrono::steady_clock::time_point t);

} // namespace randrtest

#endif
