/*
 * Builds an engine and checks that it can create an object.
 */
#include <gtest/gtest.h>
#include "engine/core/engine.h"
TEST(Smoke, Builds) { engine::Engine e; EXPECT_NE(e.CreateGameObject("a"), nullptr); }
