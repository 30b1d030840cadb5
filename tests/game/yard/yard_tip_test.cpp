// The tutorial's tip bar hides nothing that matters: no HUD element and no world label of the yard at
// rest lies under it, at each of the first steps.
#include <string>
#include <vector>

#include "content/yard_settings.h"
#include "content/yard_tutor.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/world_label.h"
#include "game/machines/machine.h"
#include "yard/yard_fixture.h"

namespace yard_view_testing {
namespace {

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

std::string Describe(const engine::Rect& r) {
  return "(" + std::to_string(static_cast<int>(r.x)) + ", " + std::to_string(static_cast<int>(r.y)) + ", " +
         std::to_string(static_cast<int>(r.width)) + " x " + std::to_string(static_cast<int>(r.height)) + ")";
}

TEST_F(YardSight, TheTipBarCoversNeitherTheHudNorAnyWorldLabelAtEachEarlyStep) {
  struct Case {
    const char* name;
    std::vector<const char*> bought;
    int step;  // the tutorial's stored step
    int money = 0;
  };
  const Case cases[] = {
      {"fresh save", {}, 0},
      {"press bought, carry cars", {"Press"}, 2},
      {"press bought, upgrade it", {"Press"}, 3, 1000},
      {"second lot bought", {"Press", "ScrapLot2"}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.Shutdown();
    std::filesystem::remove_all(cfg.saveDir);
    Load([&] {
      for (const char* m : c.bought) Buy(m);
      if (!c.bought.empty()) host.prefs().SetInt("Machine_" + std::string(c.bought.size() == 1 ? "ScrapLot2" : "Parking") + "IsOpen", 1);
      host.prefs().SetInt("SaveKey", c.step);
      host.prefs().SetInt("CountMoney", c.money);
    });
    // Wherever the worker stands on the first minutes' path, once the camera has settled on him.
    std::vector<engine::Vector3> stands = {content::YardPlayer().start, content::YardChain().startMoney,
                                           content::YardChain().machines.front().zone};
    for (const char* zone : {names::kPressUpgradeZone, names::kPressInput})
      if (engine::GameObject* go = Find(zone)) stands.push_back(go->transform().position());
    for (const engine::Vector3& at : stands) {
    SCOPED_TRACE("standing at " + std::to_string(at.x) + ", " + std::to_string(at.z));
    Stand(at, 240);
    engine::GameObject* tipsRoot = Find(content::tutor_names::kTipsCanvas);
    ASSERT_NE(tipsRoot, nullptr);
    std::vector<engine::Graphic*> tips;
    tipsRoot->GetComponentsInChildren(tips, false);
    ASSERT_FALSE(tips.empty()) << "no tip shown";
    engine::Rect bar = tips.front()->screenRect();
    for (engine::Graphic* g : tips) {
      const engine::Rect r = g->screenRect();
      if (r.width * r.height > bar.width * bar.height) bar = r;
    }
    // Every other element drawn on a canvas: the HUD, the yard's own (rings, hints, closed popups are
    // not active).
    std::vector<engine::Graphic*> shown;
    host.engine().FindObjectsOfType(shown);
    for (engine::Graphic* g : shown) {
      if (!g->isActiveAndEnabled() || g->EffectiveColor().w <= 0.01f) continue;
      bool isTip = false;
      for (engine::Graphic* t : tips) isTip = isTip || t == g;
      if (isTip) continue;
      const engine::Rect r = g->screenRect();
      if (r.width >= kScreenW && r.height >= kScreenH) continue;  // a full-screen layer is no element
      EXPECT_FALSE(Overlap(bar, r)) << g->gameObject()->name() << " " << Describe(r) << " under the tip " << Describe(bar);
    }
    std::vector<engine::WorldLabel*> labels;
    host.engine().FindObjectsOfType(labels);
    for (engine::WorldLabel* l : labels) {
      if (!l->isActiveAndEnabled() || l->text.empty()) continue;
      const engine::Vector3 p = OnScreen(l->worldPosition());
      if (p.z <= 0) continue;
      EXPECT_FALSE(bar.Contains({p.x, p.y})) << "\"" << l->text << "\" at (" << p.x << ", " << p.y << ") under the tip " << Describe(bar);
    }
    }
  }
}

TEST_F(YardSight, TheTipToBuyTheParkingLotWaitsUntilTheLotIsOpenForSale) {
  // The step comes after the press's upgrade; the lot opens only once the second scrap lot is bought.
  Load([&] {
    Buy("Press");
    host.prefs().SetInt("Machine_ScrapLot2IsOpen", 1);
    host.prefs().SetInt("SaveKey", 4);
  });
  const std::string step = content::tutor_names::kBuyParking;
  engine::GameObject* tipsRoot = Find(content::tutor_names::kTipsCanvas);
  ASSERT_NE(tipsRoot, nullptr);
  engine::GameObject* tip = FindUnder(tipsRoot->transform(), content::tutor_names::kTipPrefix + step);
  ASSERT_NE(tip, nullptr);
  auto* parking = Find("Parking") ? Find("Parking")->GetComponent<IdleByTovrin::GameLogic::Machine>() : nullptr;
  auto* lot = Find("ScrapLot2") ? Find("ScrapLot2")->GetComponent<IdleByTovrin::GameLogic::Machine>() : nullptr;
  ASSERT_TRUE(parking && lot);
  ASSERT_FALSE(parking->IsOpen());
  EXPECT_FALSE(tip->activeInHierarchy()) << "asks to pay for a lot not yet for sale";
  lot->CreateMachine();  // bought: the parking lot opens
  host.StepFrames(30);
  ASSERT_TRUE(parking->IsOpen());
  EXPECT_TRUE(tip->activeInHierarchy()) << "no tip once the lot is for sale";
  parking->CreateMachine();
  host.StepFrames(5);
  EXPECT_FALSE(tip->activeInHierarchy()) << "the tip outlived the purchase";
}

}  // namespace
}  // namespace yard_view_testing
