#pragma once

// Ends every test by delivering what it left posted: a test's screens go with its fixture after
// the last turn of the event loop, and the flows that waited on them resume only through the
// queue. Without this their coroutine frames stay suspended until the process exits and
// LeakSanitizer reports them against the test.

#include "core/posted_work.h"

#include <gtest/gtest.h>

namespace mirun::testing {

class PostedWorkListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override { finishPostedWork(); }
};

} // namespace mirun::testing
