// The garage's small UI pieces: the rarity stars and the completion popup.
#include <string>
#include <vector>

#include "engine/reactive/reactive.h"
#include "fixture.h"
#include "game/garage/stages/viewer_done.h"
#include "game/garage/stars_viewer.h"
#include "game/infrastructure/message.h"
#include "game/items/item_property.h"

namespace {

using Assets::Core::Infrastructure::Message;
using Assets::Core::Infrastructure::MessageType;
using Assets::Core::UI::StarsViewer;
using Assets::Core::UI::ViewerDone;
using Core::CollectableItems::Items::Properties::RarityProperty;

class GarageUiTest : public testing_support::GameTest {
 protected:
  // The image becomes a child of the given parent. World and object stay in charge of it, so tests
  // hold plain pointers.
  engine::Image* AddImage(engine::GameObject* parent, const std::string& name) {
    return engine::CreateUIObject(*world, name, &parent->transform())->AddComponent<engine::Image>();
  }
};

TEST_F(GarageUiTest, StarsFillUpToTheRarityAndHideWithoutACar) {
  engine::GameObject* root = engine::CreateCanvas(*world, "Stars")->gameObject();
  auto* viewer = root->AddComponent<StarsViewer>();
  viewer->_sprites = {"empty", "full"};
  for (int i = 0; i < 5; ++i) viewer->_images.push_back(AddImage(root, "Star" + std::to_string(i)));
  auto* rarity = world->CreateGameObject("Car")->AddComponent<RarityProperty>();
  // Turns the row into one character per image: '-' for a disabled image, '*' for the full sprite
  // and 'o' for another sprite. A rarity of 3 reads "***oo".
  auto shown = [&] {
    std::string s;
    for (const auto& image : viewer->_images) s += !image->enabled() ? '-' : image->sprite == "full" ? '*' : 'o';
    return s;
  };
  struct Case {
    int rarity;
    const char* want;
  };
  // Rarity 0 must still show five empty stars, unlike a missing car, which hides them. Rarity 9
  // exceeds the five images and must fill the row without running past its end.
  const Case cases[] = {{0, "ooooo"}, {3, "***oo"}, {5, "*****"}, {9, "*****"}};
  for (const Case& c : cases) {
    // Hiding the row first means each case also proves that SetStars turns the images back on.
    viewer->SetStars(nullptr);
    EXPECT_EQ(shown(), "-----");
    rarity->_rarity = c.rarity;
    viewer->SetStars(rarity);
    EXPECT_EQ(shown(), c.want) << "rarity " << c.rarity;
  }
}

TEST_F(GarageUiTest, ThePopupShowsOnEveryCompletionAndClearsAfterBothPhases) {
  engine::GameObject* root = engine::CreateCanvas(*world, "Done")->gameObject();
  auto* popup = root->AddComponent<ViewerDone>();
  popup->_duration = 0.25f;
  popup->_bgImage = AddImage(root, "Bg");
  popup->_greateImage = AddImage(root, "Great");
  popup->Stop();
  Step();  // Start subscribes
  // The second round shows that the popup still listens after one run and starts again from a
  // restored state.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    engine::MessageBroker::Default().Publish(Message(nullptr, MessageType::NEXT_STATE));
    EXPECT_FALSE(popup->_greateImage->enabled()) << "only a completion shows it";
    engine::MessageBroker::Default().Publish(Message(nullptr, MessageType::TUNING_DONE));
    EXPECT_TRUE(popup->_greateImage->enabled());
    EXPECT_TRUE(popup->_bgImage->enabled());
    // At 60 frames a second, 15 frames are 0.25 s, the whole of _duration.
    Step(15);  // the end of the show phase
    EXPECT_NEAR(popup->_bgImage->color.w, 0.5f, 0.05f);
    EXPECT_NEAR(popup->_greateImage->transform().localScale().x, 1.f, 0.05f);
    // Another 18 frames are 0.3 s, a little more than the second 0.25 s phase, so the end does not
    // hang on a single frame.
    Step(18);
    EXPECT_FALSE(popup->_greateImage->enabled());
    EXPECT_FALSE(popup->_bgImage->enabled());
    EXPECT_EQ(popup->_greateImage->color.w, 1.f) << "the banner is opaque again for next time";
  }
}

}  // namespace
