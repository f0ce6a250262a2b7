// The same tests with the message layer on Qt's event loop, as the program's windows run it.
#include "platform/ui/QtEventLoop.h"

#include <gtest/gtest.h>

namespace {

class QtEventLoopEnvironment : public testing::Environment {
public:
    void SetUp() override { platform::ui::UseQtEventLoop(); }
};

[[maybe_unused]] testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new QtEventLoopEnvironment);

} // namespace
