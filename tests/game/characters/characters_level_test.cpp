// The player's level driving the character: the shown model, a child's position, the stack's capacity
// and the walking speed, from per-level tables, at start (a saved level) and on every write of the
// level variable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters_fixture.h"
#include "game/characters/character_stats_changer.h"
#include "game/characters/model_changer.h"
#include "game/characters/position_changer.h"

namespace characters_testing {
namespace {

using IdleByTovrin::GameLogic::CharacterStatsChanger;
using IdleByTovrin::GameLogic::ModelChanger;
using IdleByTovrin::GameLogic::PositionChanger;

// Levels run from 0 to 5, so a full per-level table has six entries.
constexpr int kMaxLevel = 5;

// Counts how often a model is switched on and off.
class ToggleCounter : public engine::Component {
 public:
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
  int enables = 0;
  int disables = 0;
};

class CharacterLevels : public CharacterWorld {
 protected:
  // Used both for the stored value and for the variable. A saved level must be put in the store
  // before MakeLevel for the tests to see it at start.
  static constexpr const char* kLevelKey = "PlayerLevel";

  struct Models {
    engine::GameObject* root = nullptr;
    ModelChanger* changer = nullptr;
    // A Ref tests as empty once its object is destroyed, which the helpers below rely on to skip
    // it.
    std::vector<engine::Ref<engine::GameObject>> models;  // a test may destroy one
    // Plain pointers, parallel to models. They dangle once their model is destroyed, so check
    // models[i] before using counters[i].
    std::vector<ToggleCounter*> counters;
  };

  // Three models, only the first switched on, as the prefab is saved.
  Models MakeModels(SaveableVariable* level, std::vector<int> idByLevel, int count = 3) {
    Models m;
    world->BeginBuild();
    m.root = world->CreateGameObject("Character");
    for (int i = 0; i < count; ++i) {
      engine::GameObject* model = world->CreateGameObject("Model" + std::to_string(i), &m.root->transform());
      m.counters.push_back(model->AddComponent<ToggleCounter>());
      if (i != 0) model->SetActive(false);
      m.models.push_back(model);
    }
    // The tables and models are filled in before EndBuild, so the changer has them when it first
    // runs.
    m.changer = m.root->AddComponent<ModelChanger>();
    m.changer->_playerLevelSaveableVariable = level;
    m.changer->_modelIdByLevelValues = std::move(idByLevel);
    m.changer->_models = m.models;
    world->EndBuild();
    return m;
  }

  // Returns the index of the model that is switched on, or -1 if there is none. Destroyed models
  // are skipped, and a second active one fails the test.
  static int Shown(const Models& m) {
    int shown = -1;
    for (size_t i = 0; i < m.models.size(); ++i) {
      if (!m.models[i] || !m.models[i]->activeSelf()) continue;
      EXPECT_EQ(shown, -1) << "only one model is shown";
      shown = static_cast<int>(i);
    }
    return shown;
  }
  // Enables plus disables for each model, or -1 for a destroyed one, whose counter must not be
  // read.
  static std::vector<int> Toggles(const Models& m) {
    std::vector<int> t;
    for (size_t i = 0; i < m.counters.size(); ++i)
      t.push_back(m.models[i] ? m.counters[i]->enables + m.counters[i]->disables : -1);
    return t;
  }
};

// --- Models -------------------------------------------------------------------------------------------

struct StartCase {
  int savedLevel;
  int shown;
};

class ModelAtStart : public CharacterLevels, public ::testing::WithParamInterface<StartCase> {};

// The level indexes the table and the entry picks the model: saved level 3 reads entry 3, which is
// 1. A saved 9 is clamped to 5 and reads 2.
TEST_P(ModelAtStart, TheSavedLevelPicksTheModelBeforeTheFirstFrame) {
  store.SetInt(kLevelKey, GetParam().savedLevel);
  SaveableVariable* level = MakeLevel(kLevelKey, kMaxLevel);
  Models m = MakeModels(level, {0, 0, 1, 1, 2, 2});
  Step();
  EXPECT_EQ(Shown(m), GetParam().shown);
  EXPECT_EQ(m.changer->CurrentModelId(), GetParam().shown);
  EXPECT_EQ(m.changer->CurrentModel(), m.models[static_cast<size_t>(GetParam().shown)].get());
}

INSTANTIATE_TEST_SUITE_P(Player, ModelAtStart,
                         ::testing::Values(StartCase{0, 0}, StartCase{1, 0}, StartCase{2, 1}, StartCase{3, 1},
                                           StartCase{4, 2}, StartCase{5, 2}, StartCase{9, 2} /* clamped to max */));

TEST_F(CharacterLevels, ALevelChangeSwapsTheModelOnlyWhenItsModelDiffers) {
  SaveableVariable* level = MakeLevel(kLevelKey, kMaxLevel);
  // Level 5 goes back to model 0, so a change between neighbouring levels can also return to an
  // earlier model.
  Models m = MakeModels(level, {0, 0, 1, 1, 2, 0});
  Step();
  ASSERT_EQ(Shown(m), 0);
  struct Case {
    int write;
    int shown;
    std::vector<int> toggles;  // enables + disables per model, cumulative
  } cases[] = {
      {1, 0, {0, 0, 0}},  // same model: neither hidden nor shown again
      {1, 0, {0, 0, 0}},  // an unchanged write is announced too, and changes nothing
      {2, 1, {1, 1, 0}},
      {3, 1, {1, 1, 0}},
      {4, 2, {1, 2, 1}},
      {5, 0, {2, 2, 2}},
      {0, 0, {2, 2, 2}},
      {4, 2, {3, 2, 3}},
  };
  // At start models[0] was hidden and shown again in the first refresh; count from here.
  for (ToggleCounter* c : m.counters) c->enables = c->disables = 0;
  // The counts add up from row to row. Going from level 4 to 5 hides model 2 and shows model 0,
  // turning {1, 2, 1} into {2, 2, 2}; the next write, level 0, has the same model and adds
  // nothing.
  for (const Case& c : cases) {
    level->SetValue(c.write);
    EXPECT_EQ(Shown(m), c.shown) << "level " << c.write;
    EXPECT_EQ(Toggles(m), c.toggles) << "level " << c.write;
  }
  // Other models' own state is not touched: none was created or destroyed.
  EXPECT_EQ(m.root->transform().childCount(), 3u);
}

TEST_F(CharacterLevels, ModelChangerStopsListeningWhenDestroyedAndToleratesMissingModels) {
  SaveableVariable* level = MakeLevel(kLevelKey, kMaxLevel);
  // Level 3 points past the three models, and level 4 returns to model 1 so the recovery can be
  // checked.
  Models m = MakeModels(level, {0, 1, 2, 7 /* no such model */, 1});
  Step();
  level->SetValue(1);
  ASSERT_EQ(Shown(m), 1);
  level->SetValue(3);
  EXPECT_EQ(Shown(m), 1) << "an index past the models keeps what is shown";
  // Destroys the model that level 2 would show; the step lets the destruction finish before the
  // level is written.
  world->Destroy(m.models[2].get());
  Step();
  // Model 1 is hidden although its successor is gone, so no model is shown until level 4 brings
  // model 1 back.
  level->SetValue(2);
  EXPECT_EQ(m.changer->CurrentModel(), nullptr) << "the destroyed model is no one's to show";
  EXPECT_FALSE(m.models[1]->activeSelf());
  level->SetValue(4);
  EXPECT_EQ(Shown(m), 1);

  // Destroys just the component. The models stay, so a listener left behind would show model 0 at
  // the next write.
  world->Destroy(m.changer);
  Step();
  level->SetValue(0);
  EXPECT_EQ(Shown(m), 1) << "no longer listening";
}

TEST_F(CharacterLevels, ChangerWithoutAVariableDoesNothing) {
  // The table's first entry is 1, so model 0 staying on shows that the table was not applied, not
  // even for level 0.
  Models m = MakeModels(nullptr, {1, 2});
  Step(2);
  EXPECT_EQ(Shown(m), 0);
}

// --- Positions ----------------------------------------------------------------------------------------

TEST_F(CharacterLevels, PositionFollowsTheLevelAndMovesOnlyWhenItsIndexDiffers) {
  store.SetInt(kLevelKey, 2);
  SaveableVariable* level = MakeLevel(kLevelKey, kMaxLevel);
  world->BeginBuild();
  engine::GameObject* character = world->CreateGameObject("Character");
  // Away from the origin so that local and world positions differ: written as a world position,
  // the point would not end up at the expected local one.
  character->transform().SetPosition({5, 0, 5});
  engine::GameObject* point = world->CreateGameObject("StackPoint", &character->transform());
  // Matches no table entry, so the check after the first step can pass only if the changer wrote
  // the position at start.
  point->transform().SetLocalPosition({9, 9, 9});
  auto* changer = point->AddComponent<PositionChanger>();
  changer->_playerLevelSaveableVariable = level;
  changer->_posIdByLevelValues = {0, 0, 1, 1, 2, 2};
  changer->_positions = {{0, 1, -0.5f}, {0, 1.4f, -0.7f}, {0, 1.9f, -0.9f}};
  world->EndBuild();
  Step();
  EXPECT_EQ(point->transform().localPosition(), engine::Vector3(0, 1.4f, -0.7f)) << "the saved level, local";
  EXPECT_EQ(changer->CurrentModelId(), 1);

  struct Case {
    int write;
    engine::Vector3 expected;
  } cases[] = {{3, {0, 1.4f, -0.7f}}, {4, {0, 1.9f, -0.9f}}, {0, {0, 1, -0.5f}}, {5, {0, 1.9f, -0.9f}}};
  // The index starts at 1 from the saved level 2. Level 3 keeps it, so the foreign position stays;
  // levels 4, 0 and 5 give 2, 0 and 2, so the point moves each time.
  for (const Case& c : cases) {
    // A position set by someone else survives a write that keeps the index.
    point->transform().SetLocalPosition({7, 7, 7});
    // Read before the write, because afterwards the old index is gone and the two cases could not
    // be told apart.
    const int before = changer->CurrentModelId();
    level->SetValue(c.write);
    if (changer->CurrentModelId() == before)
      EXPECT_EQ(point->transform().localPosition(), engine::Vector3(7, 7, 7)) << "level " << c.write;
    else
      EXPECT_EQ(point->transform().localPosition(), c.expected) << "level " << c.write;
  }
  EXPECT_EQ(changer->CurrentModelId(), 2);

  world->Destroy(changer);
  Step();
  point->transform().SetLocalPosition({7, 7, 7});
  // Level 0 would change the index from 2 to 0, so a changer still listening would overwrite the
  // foreign position.
  level->SetValue(0);
  EXPECT_EQ(point->transform().localPosition(), engine::Vector3(7, 7, 7)) << "no longer listening";
}

// --- Stats --------------------------------------------------------------------------------------------

class CharacterStats : public CharacterLevels {
 protected:
  // Indexed by level, one entry for each level from 0 to 5. The values differ from level to level,
  // so reading a neighbouring entry fails the checks.
  const std::vector<int> power{3, 5, 8, 12, 16, 20};
  const std::vector<float> speed{3.5f, 4.f, 4.5f, 5.f, 6.f, 8.f};

  // Adds the stats to a finished character, so MakeCharacter must come first to supply the agent
  // and the stack. The tests call it before the first step, which is when the saved level has to
  // take effect.
  CharacterStatsChanger* MakeStats(const CharacterParts& ch, SaveableVariable* level) {
    world->BeginBuild();
    auto* stats = ch.root->AddComponent<CharacterStatsChanger>();
    stats->_agent = ch.agent;
    stats->_itemsCollection = ch.stack;
    stats->_playerLevelSaveableVariable = level;
    stats->_powerByLevelValues = power;
    stats->_speedByLevelValues = speed;
    world->EndBuild();
    return stats;
  }
};

class StatsAtLevel : public CharacterStats, public ::testing::WithParamInterface<int> {};

TEST_P(StatsAtLevel, ASavedLevelIsAppliedBeforeTheFirstFrameThePlayerCanMove) {
  const int saved = GetParam();
  store.SetInt(kLevelKey, saved);
  BuildYard();
  SaveableVariable* level = MakeLevel(kLevelKey, kMaxLevel);
  CharacterParts ch = MakeCharacter();
  MakeStats(ch, level);
  Stick(0, 1);  // already pressed when the scene starts
  const engine::Vector3 start = Pos(ch);
  // A single frame, so applying the level one frame late would show: at level 5 the step is 8 *
  // kDt, against 3.5 * kDt at the scene's speed.
  Step();
  const size_t i = static_cast<size_t>(saved);
  EXPECT_EQ(ch.stack->Size(), power[i]);
  EXPECT_EQ(ch.agent->speed(), speed[i]);
  EXPECT_NEAR(Pos(ch).z - start.z, speed[i] * kDt, 1e-4f) << "the very first step is at the level's speed";
  // The parameter is read after a second frame, since a reader that runs before the Player still
  // sees the standing agent in the first.
  Step();
  EXPECT_FLOAT_EQ(ch.animator->GetFloat("Speed"), speed[i] * 0.125f);
}

// Range leaves out its end, so the + 1 is needed to include the maximum level.
INSTANTIATE_TEST_SUITE_P(Player, StatsAtLevel, ::testing::Range(0, kMaxLevel + 1));

TEST_F(CharacterStats, RaisingTheLevelUpdatesCapacityAndSpeedInTheSameCall) {
  BuildYard();
  SaveableVariable* level = MakeLevel(kLevelKey, kMaxLevel);
  CharacterParts ch = MakeCharacter();
  MakeStats(ch, level);
  std::vector<int> sizes;
  // Subscribed before the first step so that the size set at start is recorded too.
  ch.stack->ChangeSizeEvent.Subscribe([&](int s) { sizes.push_back(s); });
  Step();
  ASSERT_EQ(ch.stack->Size(), 3);
  Stick(1, 0);
  Step(5);
  // Goes two levels past the maximum. Levels 6 and 7 are clamped to 5, which gives the expected
  // index below.
  for (int l = 1; l <= kMaxLevel + 2; ++l) {
    level->SetValue(l);
    const size_t i = static_cast<size_t>(std::min(l, kMaxLevel));
    EXPECT_EQ(ch.stack->Size(), power[i]) << "level " << l;
    EXPECT_EQ(ch.agent->speed(), speed[i]) << "level " << l;
    EXPECT_EQ(ch.mover->MaxSpeed(), speed[i]) << "level " << l;
    const engine::Vector3 before = Pos(ch);
    Step();
    EXPECT_NEAR(Pos(ch).x - before.x, speed[i] * kDt, 1e-4f) << "walks at the new speed at once, level " << l;
  }
  // The start, then every write, also the repeated maximum.
  EXPECT_EQ(sizes, (std::vector<int>{3, 5, 8, 12, 16, 20, 20, 20}));
}

TEST_F(CharacterStats, ALowerCapacityLeavesCarriedItemsToTheStack) {
  BuildYard();
  store.SetInt(kLevelKey, 2);
  SaveableVariable* level = MakeLevel(kLevelKey, kMaxLevel);
  CharacterParts ch = MakeCharacter();
  MakeStats(ch, level);
  Step();
  // Level 2 has capacity 8, so eight items fill the stack exactly.
  for (int k = 0; k < 8; ++k) {
    Item* item = MakeItem("Item" + std::to_string(k));
    ASSERT_TRUE(ch.stack->TryRegisterItem(item, true));
    ch.stack->TryAddItem(item);
  }
  ASSERT_TRUE(ch.stack->IsFool());
  level->SetValue(0);
  EXPECT_EQ(ch.stack->Size(), 3);
  EXPECT_EQ(ch.stack->Count(), 8) << "nothing is dropped";
  // Eight items against a capacity of 3: the stack keeps what it carries but accepts nothing new.
  EXPECT_FALSE(ch.stack->TryRegisterItem(MakeItem("Extra"), true));
}

TEST_F(CharacterStats, ShortTablesKeepTheirLastValueAndEmptyOnesChangeNothing) {
  BuildYard();
  SaveableVariable* level = MakeLevel(kLevelKey, kMaxLevel);
  CharacterParts ch = MakeCharacter();
  CharacterStatsChanger* stats = MakeStats(ch, level);
  // Replaced after the build but before the first step, and the start still uses these tables.
  stats->_powerByLevelValues = {4, 6};
  stats->_speedByLevelValues = {};
  Step();
  EXPECT_EQ(ch.stack->Size(), 4);
  EXPECT_EQ(ch.agent->speed(), 3.5f) << "the scene's speed stays";
  // Past the end of the two-entry table, so the last value, 6, is used; the empty speed table
  // leaves the agent at 3.5.
  level->SetValue(4);
  EXPECT_EQ(ch.stack->Size(), 6);
  EXPECT_EQ(ch.agent->speed(), 3.5f);
}

TEST_F(CharacterStats, DestroyedStatsOrTargetsStopBeingWritten) {
  BuildYard();
  SaveableVariable* level = MakeLevel(kLevelKey, kMaxLevel);
  CharacterParts ch = MakeCharacter();
  CharacterStatsChanger* stats = MakeStats(ch, level);
  Step();
  world->Destroy(ch.stack->gameObject());
  Step();
  level->SetValue(3);
  // Level 3 gives speed 5. Losing one target must not stop the update of the other.
  EXPECT_EQ(ch.agent->speed(), speed[3]) << "the speed still follows without a stack";
  world->Destroy(stats);
  Step();
  // Level 5 would set the speed to 8, so a value still at 5 shows that the destroyed stats no
  // longer write.
  level->SetValue(5);
  EXPECT_EQ(ch.agent->speed(), speed[3]) << "no longer listening";
  // The stats were the one listener here, so zero means they unsubscribed rather than stayed
  // registered and ignored the call.
  EXPECT_EQ(level->ValueChangedEvent.SubscriberCount(), 0u);
}

}  // namespace
}  // namespace characters_testing
