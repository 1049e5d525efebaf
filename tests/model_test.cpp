#include "model/model.h"

#include <gtest/gtest.h>

TEST(Model, Placeholder) { StateModel model; EXPECT_EQ(model.versionText, "No Version."); }
