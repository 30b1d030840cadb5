// A machine bought in play pops out of the ground about its own site; only its look scales, never
// what the game reads (zones, colliders, slots, obstacles); one loaded as built stands at full size.
#include <algorithm>
#include <string>
#include <vector>

#include "content/yard_life.h"
#include "content/yard_settings.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween.h"
#include "game/persistence/saveable_variable.h"
#include "yard/yard_fixture.h"

namespace yard_view_testing {
namespace {

// Each test stores a starting state inside Load, finds the machine's PurchaseConfetti through
// ShowOf and steps the host frame by frame. Size is not read from the pivot's scale while it
// changes but from where a piece of the look stands: its distance from the site divided by that
// distance at rest, so 1 is full size. The Pops and Bumps counters then tell how often each show
// ran. The rest pose must be read before the show starts, as it is both the divisor and the value
// compared at the end.
content::PurchaseConfetti* ShowOf(engine::Engine& e, const std::string& machine) {
  engine::GameObject* root = e.Find(machine);
  if (!root) return nullptr;
  std::vector<content::PurchaseConfetti*> shows;
  root->GetComponentsInChildren(shows, true);
  return shows.empty() ? nullptr : shows.front();
}

TEST_F(YardSight, TheBoughtPressGrowsAboutItsSiteWithAnOvershootWhileItsZonesAndObstaclesKeepTheirSize) {
  Load([&] {
    // The press is open for sale but not yet bought, so standing in its zone with this money is
    // what makes it appear in play.
    host.prefs().SetInt("CountMoney", 1000);
    host.prefs().SetInt("Machine_PressIsOpen", 1);
  });
  const content::YardChainEntry& press = content::YardChain().machines.front();
  content::PurchaseConfetti* show = ShowOf(host.engine(), press.name);
  ASSERT_NE(show, nullptr);
  engine::Transform* pivot = show->_pivot.get();
  ASSERT_NE(pivot, nullptr);
  // The share measured below holds only if the look scales about the site itself.
  EXPECT_NEAR(glm::length(pivot->position() - press.site), 0.f, 1e-4f) << "the pivot is not on the site";
  // A piece of look metres from the site, and parts the game reads.
  engine::Transform& root = Find(press.name)->transform();
  engine::Transform* bed = FindUnder(root, "BeltBed") ? &FindUnder(root, "BeltBed")->transform() : nullptr;
  engine::GameObject* input = FindUnder(root, names::kPressInput);
  engine::GameObject* line = FindUnder(root, "PressLine");
  ASSERT_TRUE(bed && input && line);
  const engine::Vector3 bedRest = bed->localPosition();
  const float bedDistance = glm::length(bed->position() - press.site);
  // The distance is a divisor below, and a piece close to the site would hardly move when scaled.
  ASSERT_GT(bedDistance, 1.f);

  host.StepFrames(200);
  Stand(press.zone, 1);
  // No share can be negative, so -1 marks a press not seen yet.
  float firstSeen = -1, largest = 0;
  bool logicScaled = false;
  // All three conditions are needed to stop early: an idle tween count alone could end the loop
  // before the purchase has begun. Otherwise it gives up after 600 frames.
  for (int f = 0; f < 600 && !(firstSeen >= 0 && !engine::Tween::ActiveCount() && largest > 1.f); ++f) {
    host.StepFrame();
    // lossyScale takes in the parents' scale, so a scaled ancestor shows up even if the part's own
    // scale stays 1. This runs before the skip below, so it covers the frames in which the bed is
    // hidden too.
    for (engine::GameObject* go : {input, line}) logicScaled = logicScaled || glm::length(go->transform().lossyScale() - engine::Vector3{1, 1, 1}) > 1e-5f;
    if (!bed->gameObject()->activeInHierarchy()) continue;
    // How far out the piece stands, as a share of its place at rest: the machine's size as seen.
    const float seen = glm::length(bed->position() - press.site) / bedDistance;
    // With the bed 4 m out at rest, a first sight at 1 m gives 0.25, under the 0.3 limit; a peak
    // at 4.2 m gives 1.05, over the 1.03 asked for.
    if (firstSeen < 0) firstSeen = seen;
    largest = std::max(largest, seen);
  }
  EXPECT_GE(firstSeen, 0.f) << "the press never appeared";
  EXPECT_LT(firstSeen, 0.3f) << "it appeared at nearly full size";
  EXPECT_GT(largest, 1.03f) << "no overshoot";
  EXPECT_EQ(bed->localPosition(), bedRest) << "not put back exactly at rest";
  EXPECT_EQ(bed->localScale(), (engine::Vector3{1, 1, 1}));
  EXPECT_FALSE(logicScaled) << "a zone or the line's obstacle scaled with the look";
  EXPECT_EQ(show->Pops(), 1);
}

TEST_F(YardSight, AMachineLoadedAsBuiltStandsAtFullSizeAndDoesNotPop) {
  Load([&] { Buy("Press"); });
  content::PurchaseConfetti* show = ShowOf(host.engine(), "Press");
  ASSERT_NE(show, nullptr);
  // Leaves time for a pop to start, so a count of 0 means none came rather than none yet.
  host.StepFrames(120);
  EXPECT_EQ(show->Pops(), 0);
  EXPECT_EQ(show->_pivot->localScale(), (engine::Vector3{1, 1, 1}));
  ASSERT_NE(Find("BeltBed"), nullptr);
  EXPECT_EQ(Find("BeltBed")->transform().localScale(), (engine::Vector3{1, 1, 1}));
}

TEST_F(YardSight, ALevelBoughtBumpsTheMachineItWasBoughtAtAndARewriteOfTheSameLevelDoesNot) {
  struct Case {
    const char* machine;
    const char* variable;
    const char* piece;  // a piece of the machine's look, away from its site
  };
  const Case cases[] = {
      {"Press", "PressPower", "BeltBed"},
      {"Press", "PressSpeed", "BeltBed"},
      {"PlayerUpgradeBoard", "PlayerLevel", "Sign"},
      {"ScrapLotBoard", "LotLevel", nullptr},
  };
  Load();
  const std::vector<content::YardChainEntry> chain = content::YardChain().machines;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    host.Shutdown();
    // Removed only after the shutdown, so each case starts from its own purchases and not from a
    // level raised in the case before.
    std::filesystem::remove_all(cfg.saveDir);
    Load([&] {
      for (const content::YardChainEntry& m : chain) Buy(m.name);
    });
    host.StepFrames(120);
    content::PurchaseConfetti* show = ShowOf(host.engine(), c.machine);
    ASSERT_NE(show, nullptr);
    engine::GameObject* variableGo = Find(c.variable);
    ASSERT_NE(variableGo, nullptr);
    auto* level = variableGo->GetComponent<IdleByTovrin::GameLogic::SaveableVariable>();
    engine::Transform* piece = nullptr;
    if (c.piece) {
      piece = &FindUnder(Find(c.machine)->transform(), c.piece)->transform();
    } else {
      std::vector<engine::MeshRenderer*> meshes;
      show->_pivot->parent()->gameObject()->GetComponentsInChildren(meshes, false);
      // Without a named piece, a mesh over 1 m from the pivot will do; the last one found wins,
      // and none at all is caught by the assert below.
      for (engine::MeshRenderer* m : meshes)
        if (glm::length(m->transform().position() - show->_pivot->position()) > 1.f) piece = &m->transform();
    }
    ASSERT_NE(piece, nullptr);
    const engine::Vector3 rest = piece->localPosition();
    const float restDistance = glm::length(piece->position() - show->_pivot->position());

    level->SetValue(level->Value());  // written again, not raised
    host.StepFrames(30);
    // Checked before the raise, so the single bump counted at the end can only come from it.
    EXPECT_EQ(show->Bumps(), 0);
    level->SetValue(level->Value() + 1);
    float largest = 0;
    for (int f = 0; f < 120; ++f) {
      host.StepFrame();
      // A piece 2 m out at rest must pass 2.1 m to exceed the 1.05 asked for below.
      largest = std::max(largest, glm::length(piece->position() - show->_pivot->position()) / restDistance);
    }
    EXPECT_EQ(show->Bumps(), 1);
    EXPECT_GT(largest, 1.05f) << "the machine did not swell";
    EXPECT_EQ(piece->localPosition(), rest) << "not back at rest";
  }
}

}  // namespace
}  // namespace yard_view_testing
