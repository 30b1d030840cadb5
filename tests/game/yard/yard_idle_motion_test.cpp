// Something moves while the player does nothing: the flags wave, a waiting belt crawls and waiting
// press heads hover, each staying where it belongs (a hover is no stroke). Cloth, rollers and hovering
// heads move only in frames that are drawn; unseen, they cost no transform writes.
#include <functional>
#include <string>
#include <vector>

#include "content/yard_looks.h"
#include "content/yard_settings.h"
#include "engine/core/camera.h"
#include "engine/render/render_scene.h"
#include "yard/yard_fixture.h"

namespace yard_view_testing {
namespace {

TEST_F(YardSight, WithNoInputTheFlagsTheWaitingBeltAndTheWaitingPressHeadsMove) {
  Load([&] { Buy("Press"); });
  engine::Transform& press = Find("Press")->transform();
  std::vector<content::looks::FlagWave*> flags;
  host.engine().FindObjectsOfType(flags);
  ASSERT_GE(flags.size(), 2u) << "no flags by the start";
  std::vector<content::looks::PressStrokeClip*> strokes;
  host.engine().FindObjectsOfType(strokes);
  ASSERT_FALSE(strokes.empty());
  struct Watched {
    std::string what;
    std::function<engine::Matrix4()> pose;
  };
  std::vector<Watched> watched;
  for (content::looks::FlagWave* f : flags) {
    engine::Transform* tip = f->_strips.back().get();
    watched.push_back({"the flag at " + std::to_string(f->transform().position().x), [tip] { return tip->localToWorldMatrix(); }});
  }
  engine::Transform* roller = &FindUnder(press, "Roller")->transform();
  watched.push_back({"a roller of the waiting belt", [roller] { return roller->localToWorldMatrix(); }});
  for (content::looks::PressStrokeClip* s : strokes) {
    engine::Transform* head = s->_head.get();
    watched.push_back({"a waiting press head", [head] { return head->localToWorldMatrix(); }});
  }
  std::vector<engine::Matrix4> before;
  for (const Watched& w : watched) before.push_back(w.pose());
  // Undrawn, as in a headless run: the cloth, the rollers and the hovering heads wait.
  host.StepFrames(30);
  for (size_t i = 0; i < watched.size(); ++i) EXPECT_EQ(watched[i].pose(), before[i]) << watched[i].what << " moved unseen";
  const float upY = strokes.front()->_upY, hover = content::YardLife().pressIdleMetres;
  float lowest = 1e9f, highest = -1e9f;
  for (int f = 0; f < 40; ++f) {
    host.StepFrame();
    engine::RenderScene::Of(host.engine()).UpdateVisibility(engine::Camera::main());
    for (content::looks::PressStrokeClip* s : strokes) {
      lowest = std::min(lowest, s->_head->localPosition().y);
      highest = std::max(highest, s->_head->localPosition().y);
    }
  }
  for (size_t i = 0; i < watched.size(); ++i) EXPECT_NE(watched[i].pose(), before[i]) << watched[i].what << " stood still";
  EXPECT_GE(lowest, upY - hover - 1e-4f) << "a waiting head went down as in a stroke";
  EXPECT_LE(highest, upY + hover + 1e-4f);
}

}  // namespace
}  // namespace yard_view_testing
