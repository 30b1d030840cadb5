// Named layers and the collision matrix, including the setup loaded from data.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

// Checks the naming of the 32 physics layers and the symmetric matrix that says which layers meet.
// Names and matrix can be changed one at a time or replaced together from a list of names and
// ignored pairs, and a refused list must leave both as they were. The settings are reached through
// static calls but belong to an Engine, so each test needs a live one, from the fixture or made by
// hand.
class Layers : public PhysicsTest {};

TEST_F(Layers, DefaultIsLayerZeroAndEveryPairMeets) {
  EXPECT_EQ(PhysicsLayers::NameToLayer("Default"), 0);
  EXPECT_EQ(PhysicsLayers::LayerToName(0), "Default");
  EXPECT_EQ(PhysicsLayers::NameToLayer("Nothing"), -1);
  // Unnamed layers report an empty name, yet looking up an empty name must not find one of them.
  EXPECT_EQ(PhysicsLayers::NameToLayer(""), -1);
  EXPECT_EQ(PhysicsLayers::LayerToName(5), "");
  // Indices outside 0 to 31 give an empty name, the same answer as an unnamed layer.
  EXPECT_EQ(PhysicsLayers::LayerToName(32), "");
  EXPECT_EQ(PhysicsLayers::LayerToName(-1), "");
  for (int a = 0; a < 32; ++a)
    for (int b = 0; b < 32; ++b) ASSERT_TRUE(Physics::GetLayersCollide(a, b)) << a << "," << b;
}

// The settings are the Engine's: what one Engine was told, the next one made does not inherit.
TEST(PhysicsSettings, BelongToTheirEngineSoANewOneStartsFromTheDefaults) {
  {
    // Scoped so that this Engine is destroyed before the second is created.
    Engine first;
    ASSERT_TRUE(PhysicsLayers::SetLayerName(4, "Zone"));
    Physics::SetLayersCollide(4, 0, false);
    Physics::SetGravity({0, -1, 0});
    Physics::SetGroundEnabled(false);
    Physics::SetGridCellSize(9);
    ASSERT_EQ(PhysicsLayers::NameToLayer("Zone"), 4);
  }
  Engine second;
  EXPECT_EQ(PhysicsLayers::NameToLayer("Zone"), -1);
  EXPECT_EQ(PhysicsLayers::LayerToName(0), "Default");
  // Layers 4 and 0 were switched off in the first Engine.
  EXPECT_TRUE(Physics::GetLayersCollide(4, 0));
  EXPECT_FLOAT_EQ(Physics::gravity().y, -9.81f);
  EXPECT_TRUE(Physics::groundEnabled());
  EXPECT_FLOAT_EQ(Physics::gridCellSize(), 4.f);
}

TEST_F(Layers, NamingRules) {
  EXPECT_TRUE(PhysicsLayers::SetLayerName(8, "Zone"));
  EXPECT_EQ(PhysicsLayers::NameToLayer("Zone"), 8);
  EXPECT_FALSE(PhysicsLayers::SetLayerName(9, "Zone")) << "a name belongs to one layer";
  EXPECT_FALSE(PhysicsLayers::SetLayerName(0, "Ground")) << "layer 0 stays Default";
  EXPECT_FALSE(PhysicsLayers::SetLayerName(32, "Far"));
  EXPECT_TRUE(PhysicsLayers::SetLayerName(8, "Zone"));  // renaming to its own name is fine
  // An empty name clears the layer, and its old name can no longer be looked up.
  EXPECT_TRUE(PhysicsLayers::SetLayerName(8, ""));
  EXPECT_EQ(PhysicsLayers::NameToLayer("Zone"), -1);
  PhysicsLayers::SetLayerName(3, "A");
  PhysicsLayers::SetLayerName(31, "B");
  // Unknown names add no bit, so the result is bits 0, 3 and 31. The unsigned literal matters for
  // bit 31, which does not fit a signed int.
  EXPECT_EQ(PhysicsLayers::GetMask({"A", "B", "Default", "Missing"}), (1u << 3) | (1u << 31) | 1u);
}

TEST_F(Layers, MatrixIsSymmetricAndTouchesOnlyThatPair) {
  // Set in one order only; the loop below expects it to hold in both.
  Physics::SetLayersCollide(7, 3, false);
  Physics::SetLayersCollide(5, 5, false);
  for (int a = 0; a < 32; ++a)
    for (int b = 0; b < 32; ++b) {
      const bool off = (a == 7 && b == 3) || (a == 3 && b == 7) || (a == 5 && b == 5);
      ASSERT_EQ(Physics::GetLayersCollide(a, b), !off) << a << "," << b;
    }
  // A layer out of range meets nothing, although valid pairs meet by default.
  EXPECT_FALSE(Physics::GetLayersCollide(-1, 0));
  EXPECT_FALSE(Physics::GetLayersCollide(0, 40));
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST_F(Layers, ConfigureFromDataReplacesNamesAndMatrix) {
  // State that the configuration below must wipe: a name and a switched-off pair that the new data
  // does not mention.
  PhysicsLayers::SetLayerName(20, "Leftover");
  Physics::SetLayersCollide(20, 21, false);
  std::string error;
  // The position in the list is the layer number, so the empty entry leaves layer 2 unnamed and
  // Item becomes 3.
  ASSERT_TRUE(Physics::ConfigureLayers({"Default", "Player", "", "Item", "Giver"},
                                       Pairs{{"Item", "Player"}, {"Giver", "Giver"}}, &error))
      << error;
  EXPECT_EQ(PhysicsLayers::NameToLayer("Player"), 1);
  EXPECT_EQ(PhysicsLayers::LayerToName(2), "");
  EXPECT_EQ(PhysicsLayers::NameToLayer("Item"), 3);
  EXPECT_EQ(PhysicsLayers::NameToLayer("Giver"), 4);
  EXPECT_EQ(PhysicsLayers::NameToLayer("Leftover"), -1);
  EXPECT_FALSE(Physics::GetLayersCollide(1, 3));
  EXPECT_FALSE(Physics::GetLayersCollide(3, 1));
  EXPECT_FALSE(Physics::GetLayersCollide(4, 4));
  EXPECT_TRUE(Physics::GetLayersCollide(3, 4));
  EXPECT_TRUE(Physics::GetLayersCollide(20, 21));
}

struct BadSetup {
  const char* name;
  std::vector<std::string> names;
  Pairs ignored;
  // Text that the error must contain, so that the message points to the offending entry.
  const char* errorMentions;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadSetup.
void PrintTo(const BadSetup& b, std::ostream* os) { *os << b.name; }

class BadSetups : public PhysicsTest, public ::testing::WithParamInterface<BadSetup> {};

TEST_P(BadSetups, AreRefusedWithAReasonAndChangeNothing) {
  // A valid setup comes first, so that a refused one has something it could damage.
  ASSERT_TRUE(Physics::ConfigureLayers({"Default", "Keep"}, Pairs{{"Keep", "Default"}}));
  std::string error;
  EXPECT_FALSE(Physics::ConfigureLayers(GetParam().names, GetParam().ignored, &error));
  EXPECT_NE(error.find(GetParam().errorMentions), std::string::npos) << error;
  // Name and matrix are both checked, since a setup applied halfway could change just one of them.
  EXPECT_EQ(PhysicsLayers::NameToLayer("Keep"), 1);
  EXPECT_FALSE(Physics::GetLayersCollide(0, 1));
  EXPECT_TRUE(Physics::GetLayersCollide(1, 1));
}

// Default plus L1 to L32 makes 33 names, one more than there are layers.
std::vector<std::string> ThirtyThree() {
  std::vector<std::string> n{"Default"};
  for (int i = 1; i < 33; ++i) n.push_back("L" + std::to_string(i));
  return n;
}

INSTANTIATE_TEST_SUITE_P(
    Layers, BadSetups,
    ::testing::Values(BadSetup{"TooMany", ThirtyThree(), {}, "33"},
                      BadSetup{"FirstIsNotDefault", {"Ground", "Item"}, {}, "Ground"},
                      BadSetup{"DefaultTwice", {"Default", "Default"}, {}, "Default"},
                      BadSetup{"Duplicate", {"Default", "Item", "Item"}, {}, "Item"},
                      BadSetup{"UnknownInPair", {"Default", "Item"}, {{"Item", "Ghost"}}, "Ghost"},
                      BadSetup{"EmptyInPair", {"Default", "Item"}, {{"", "Item"}}, "\"\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::physics_test
