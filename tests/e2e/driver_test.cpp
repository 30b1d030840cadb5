/*
 * Runs the JSON command driver inside the test process, so its answers can be checked against the
 * live engine, input state, services and preferences. The fixtures start a game host on a save
 * directory of their own, put a driver on top and send it command lines; the yard fixture also
 * waits for the scene and adds a button that counts clicks. Keys, axes and pointer states sent by
 * a command reach the game in a later stepped frame, so tests send, step and then look. The last
 * tests hand whole input streams to RunDriverLoop.
 */
#include "content/driver.h"

#include <gtest/gtest.h>

#include "engine/core/screen.h"

#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "content/game_host.h"
#include "engine/core/camera.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/world_label.h"
#include "game/infrastructure/services/all_services.h"
#include "game/persistence/money_service.h"
#include "run_binary.h"

namespace {

using json = nlohmann::json;
using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;

bool Has(const json& array, const std::string& value) {
  for (const json& v : array)
    if (v == value) return true;
  return false;
}

// The float the engine adds to its clock each 1/60 s frame.
constexpr double kFrame = static_cast<double>(content::GameHost::kFrameSeconds);

class DriverTest : public testing::Test {
 protected:
  DriverTest() : dir_("driver") {}

  // If the host does not start, ASSERT returns with driver_ still null; GoogleTest then skips the
  // test body, so the helpers below can use driver_ unchecked.
  void SetUp() override {
    content::HostConfig cfg;
    cfg.saveDir = dir_.str();
    std::string error;
    ASSERT_TRUE(host_.Start(cfg, &error)) << error;
    driver_ = std::make_unique<content::Driver>(host_);
  }

  // The parsed answer; every answer is one line of JSON with an "ok" flag.
  json Send(const std::string& line) {
    // Checks the form of an answer but not whether the command worked. An answer that is no JSON
    // object is replaced by an error object after the failure is recorded, so callers can look up
    // "ok" without an exception.
    std::string answer = driver_->Handle(line);
    EXPECT_EQ(answer.find('\n'), std::string::npos) << answer;
    json parsed = json::parse(answer, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << "not JSON: " << answer;
    if (parsed.is_discarded() || !parsed.is_object()) return json::object({{"ok", false}, {"error", "bad answer"}});
    EXPECT_TRUE(parsed.contains("ok") && parsed["ok"].is_boolean()) << answer;
    return parsed;
  }

  // For commands that must succeed. A refusal marks the test failed, but the answer is still
  // returned, so the caller's next lookup runs on an error object.
  json Ok(const std::string& line) {
    json a = Send(line);
    EXPECT_EQ(a.value("ok", false), true) << line << " -> " << a.dump();
    return a;
  }

  // A step of zero frames reports the frame count without moving the game.
  int64_t Frame() { return Ok(R"({"cmd":"step","frames":0})")["frame"].get<int64_t>(); }

  // Steps until the yard is up and the loading curtain has gone, so taps reach the game's UI.
  void ReachYard() {
    // Looks before it steps, so a yard that is already up costs no frame in this loop. The limit
    // is 600 frames, ten seconds of game time at 1/60 s; the search after the loop tells a found
    // yard from a limit that ran out.
    for (int i = 0; i < 600 && Ok(R"({"cmd":"find","name":"DebugTools"})")["objects"].empty(); ++i)
      Ok(R"({"cmd":"step","frames":1})");
    ASSERT_FALSE(Ok(R"({"cmd":"find","name":"DebugTools"})")["objects"].empty()) << "the yard never loaded";
    Ok(R"({"cmd":"step","frames":180})");
  }

  int Money() { return Ok(R"({"cmd":"counter","name":"CountMoney"})")["value"].get<int>(); }

  engine::Engine& engine() { return host_.engine(); }

  // Members are destroyed in reverse order, so driver_ goes before the host_ it was built on, and
  // host_ before the directory it saves in. Keep them declared in this order.
  e2e::TempDir dir_;
  content::GameHost host_;
  std::unique_ptr<content::Driver> driver_;
};

// --- Bad input -------------------------------------------------------------------------------------

TEST_F(DriverTest, BadLinesGetAnErrorAnswerNamingTheFaultAndChangeNothing) {
  struct Case {
    const char* line;
    const char* error;
  };
  // Each error is a piece of the expected message. The largest unsigned and the smallest signed
  // 64-bit number are among the frame counts, and so is 1e300: they must be refused by range, not
  // wrapped into a small valid count. A surplus field such as frame is refused even beside a valid
  // frames. The \n in the key name is a JSON escape, so that command is still one line, and Send
  // checks that its answer is too.
  const Case cases[] = {
      {"", "not JSON"},
      {"hello", "not JSON"},
      {"{\"cmd\":\"step\"", "not JSON"},
      {"\xff\xfe{}", "not JSON"},
      {R"({"cmd":"step","frames":NaN})", "not JSON"},
      {R"({"cmd":"axis","x":1e999,"y":0})", "number overflow"},
      {R"({"cmd":"pointer","action":"down","x":-1e999,"y":0})", "not JSON"},
      {"[1,2]", "must be a JSON object"},
      {"42", "must be a JSON object"},
      {"{}", "missing field 'cmd'"},
      {R"({"cmd":5})", "field 'cmd' must be a string"},
      {R"({"cmd":"jump"})", "unknown cmd 'jump'"},
      {R"({"cmd":"STEP","frames":1})", "unknown cmd 'STEP'"},
      {R"({"cmd":"step"})", "missing field 'frames'"},
      {R"({"cmd":"step","frames":"10"})", "'frames' must be a whole number"},
      {R"({"cmd":"step","frames":1.5})", "'frames' must be a whole number"},
      {R"({"cmd":"step","frames":null})", "'frames' must be a whole number"},
      {R"({"cmd":"step","frames":-1})", "'frames' must be from 0 to 1000000"},
      {R"({"cmd":"step","frames":1000001})", "per step"},
      {R"({"cmd":"step","frames":18446744073709551615})", "per step"},
      {R"({"cmd":"step","frames":-9223372036854775808})", "must be from 0"},
      {R"({"cmd":"step","frames":1e300})", "per step"},
      {R"({"cmd":"step","frames":10,"frame":3})", "unknown field 'frame' for step (it takes frames)"},
      {R"({"cmd":"axis","x":0.5})", "missing field 'y'"},
      {R"({"cmd":"axis","x":"left","y":0})", "'x' must be a number"},
      {R"({"cmd":"axis","x":0,"y":true})", "'y' must be a number"},
      {R"({"cmd":"axis","x":1.5,"y":0})", "'x' must be from -1 to 1"},
      {R"({"cmd":"axis","x":0,"y":-1.01})", "'y' must be from -1 to 1"},
      {R"({"cmd":"key"})", "missing field 'key'"},
      {R"({"cmd":"key","key":7})", "'key' must be a string"},
      {R"({"cmd":"key","key":""})", "'key' must not be empty"},
      {R"({"cmd":"key","key":"Hyper"})", "unknown key 'Hyper'"},
      {R"({"cmd":"key","key":"a\nb"})", "unknown key"},
      {R"({"cmd":"pointer","action":"press","x":1,"y":2})", "must be down, move or up"},
      {R"({"cmd":"pointer","action":"down","y":2})", "missing field 'x'"},
      {R"({"cmd":"pointer","action":"down","x":1,"y":null})", "'y' must be a number"},
      {R"({"cmd":"pointer","x":1,"y":2})", "missing field 'action'"},
      {R"({"cmd":"tap"})", "missing field 'name'"},
      {R"({"cmd":"tap","name":"NoSuchButton"})", "no active UI element named 'NoSuchButton'"},
      {R"({"cmd":"find"})", "exactly one of 'name' and 'component'"},
      {R"({"cmd":"find","name":"a","component":"B"})", "exactly one of 'name' and 'component'"},
      {R"({"cmd":"find","name":["a"]})", "'name' must be a string"},
      {R"({"cmd":"find","tag":"Player"})", "unknown field 'tag'"},
      {R"({"cmd":"text","name":"NoSuchLabel"})", "no object named 'NoSuchLabel'"},
      {R"({"cmd":"counter","name":"CountGold"})", "unknown counter 'CountGold'"},
      {R"({"cmd":"counter"})", "missing field 'name'"},
      {R"({"cmd":"pref","key":3})", "'key' must be a string"},
      {R"({"cmd":"log","since":-1})", "'since' must be from 0"},
      {R"({"cmd":"log","since":"0"})", "'since' must be a whole number"},
      {R"({"cmd":"screenshot","file":"shot.png"})", "no window: screenshots need --window"},
      {R"({"cmd":"screenshot"})", "missing field 'file'"},
      {R"({"cmd":"quit","now":true})", "unknown field 'now' for quit (it takes none)"},
  };
  int64_t frame = Frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    json a = Send(c.line);
    EXPECT_EQ(a["ok"], false);
    ASSERT_TRUE(a.contains("error") && a["error"].is_string()) << a.dump();
    EXPECT_NE(a["error"].get<std::string>().find(c.error), std::string::npos) << a["error"];
  }
  EXPECT_EQ(Frame(), frame) << "no bad command steps the game";
  EXPECT_FALSE(driver_->quitRequested());
  // Queued input shows up as frames are stepped, one pointer state per frame, so the check looks
  // at three frames in turn for a key or pointer press left behind by a bad line.
  for (int k = 0; k < 3; ++k) {
    Ok(R"({"cmd":"step","frames":1})");
    EXPECT_FALSE(engine::Input::Instance().GetKey(engine::Key::A)) << "the bad key lines queued nothing";
    EXPECT_FALSE(engine::Input::Instance().GetPointer()) << "the bad pointer lines queued nothing";
  }
}

TEST_F(DriverTest, AnExceptionInsideACommandBecomesAnErrorAnswer) {
  // Setting the hook takes the place of the "no window" refusal, so the command gets far enough to
  // throw. The step at the end shows that the driver still takes commands afterwards.
  driver_->screenshotHook = [](const std::string&, std::string*) -> bool { throw std::runtime_error("boom"); };
  json a = Send(R"({"cmd":"screenshot","file":"x.png"})");
  EXPECT_EQ(a["ok"], false);
  EXPECT_NE(a["error"].get<std::string>().find("boom"), std::string::npos) << a.dump();
  Ok(R"({"cmd":"step","frames":1})");
}

// --- Stepping and input ----------------------------------------------------------------------------

TEST_F(DriverTest, StepAdvancesFrameAndTimeByExactlyTheFramesAsked) {
  json a = Ok(R"({"cmd":"step","frames":0})");
  const int64_t f0 = a["frame"].get<int64_t>();
  EXPECT_EQ(f0, engine().time().frameCount);
  // The counts include 0, which must change nothing, and 3600, a minute of game time. The total
  // ends at f0 + 1 + 7 + 60 + 0 + 3600 = f0 + 3668.
  const struct {
    int frames;
  } steps[] = {{1}, {7}, {60}, {0}, {3600}};
  int64_t expected = f0;
  for (auto s : steps) {
    a = Ok(R"({"cmd":"step","frames":)" + std::to_string(s.frames) + "}");
    expected += s.frames;
    EXPECT_EQ(a["frame"].get<int64_t>(), expected);
    EXPECT_EQ(engine().time().frameCount, expected);
    // kFrame is the float step widened to double, not 1.0 / 60: the two differ by under 1e-9, but
    // over 3668 frames that grows to about 3e-6, far beyond what EXPECT_DOUBLE_EQ accepts. The
    // product uses the full frame count, so frames before f0 must have had the same length.
    EXPECT_DOUBLE_EQ(a["time"].get<double>(), static_cast<double>(expected) * kFrame)
        << "every frame is exactly 1/60 s of game time";
    EXPECT_FLOAT_EQ(engine().time().deltaTime, content::GameHost::kFrameSeconds);
  }
}

TEST_F(DriverTest, KeyIsDownForExactlyOneSteppedFrame) {
  ReachYard();
  engine::Input& in = engine::Input::Instance();
  const int money = Money();

  Ok(R"({"cmd":"key","key":"M"})");
  EXPECT_FALSE(in.GetKey(engine::Key::M)) << "pressed only in the next stepped frame";
  EXPECT_EQ(Money(), money);
  Ok(R"({"cmd":"step","frames":1})");
  EXPECT_TRUE(in.GetKeyDown(engine::Key::M));
  EXPECT_EQ(Money(), money + 10000) << "the yard's debug tools add money on M";
  Ok(R"({"cmd":"step","frames":1})");
  EXPECT_FALSE(in.GetKey(engine::Key::M)) << "released at the start of the frame after";
  EXPECT_TRUE(in.GetKeyUp(engine::Key::M));
  Ok(R"({"cmd":"step","frames":30})");
  EXPECT_EQ(Money(), money + 10000);

  // Two key commands before one step are one press.
  Ok(R"({"cmd":"key","key":"m"})");
  // The name is read without regard to case, and the second command joins the press that is still
  // waiting: the total rises by 10000 to money + 20000, not to money + 30000.
  Ok(R"({"cmd":"key","key":"M"})");
  Ok(R"({"cmd":"step","frames":5})");
  EXPECT_EQ(Money(), money + 20000);

  // A key sent again in the frame it is still down is a second press, one frame after its release.
  Ok(R"({"cmd":"key","key":"M"})");
  Ok(R"({"cmd":"step","frames":1})");
  // The first M is down at this point, so the second has to wait: the next frame releases the key
  // with the total still at money + 30000, and the frame after that presses it again for money +
  // 40000.
  Ok(R"({"cmd":"key","key":"M"})");
  Ok(R"({"cmd":"step","frames":1})");
  EXPECT_FALSE(in.GetKey(engine::Key::M));
  EXPECT_EQ(Money(), money + 30000);
  Ok(R"({"cmd":"step","frames":1})");
  EXPECT_TRUE(in.GetKeyDown(engine::Key::M));
  EXPECT_EQ(Money(), money + 40000);
}

TEST_F(DriverTest, AxesPersistAcrossStepsUntilChanged) {
  engine::Input& in = engine::Input::Instance();
  Ok(R"({"cmd":"axis","x":0.5,"y":-0.25})");
  for (int i = 0; i < 3; ++i) {
    // No axis command is sent inside the loop, so the values must last for 60 frames.
    Ok(R"({"cmd":"step","frames":20})");
    EXPECT_FLOAT_EQ(in.GetVirtualAxis("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(in.GetVirtualAxis("Vertical"), -0.25f);
  }
  Ok(R"({"cmd":"axis","x":-1,"y":1})");
  Ok(R"({"cmd":"step","frames":1})");
  EXPECT_FLOAT_EQ(in.GetVirtualAxis("Horizontal"), -1.f);
  EXPECT_FLOAT_EQ(in.GetVirtualAxis("Vertical"), 1.f);
  Ok(R"({"cmd":"axis","x":0,"y":0})");
  Ok(R"({"cmd":"step","frames":10})");
  EXPECT_EQ(in.GetVirtualAxis("Horizontal"), 0.f);
  EXPECT_EQ(in.GetVirtualAxis("Vertical"), 0.f);
}

TEST_F(DriverTest, PointerStatesWaitingForFramesAreBoundedAndOffScreenOnesClamped) {
  const size_t cap = content::Driver::kMaxQueuedPointerStates;
  // Fills the queue to its limit, since nothing is stepped in between. 1e39 is a valid double but
  // above the largest float, about 3.4e38, so it has to be brought into range before it can become
  // a float position.
  for (size_t i = 0; i < cap; ++i) Ok(R"({"cmd":"pointer","action":"move","x":1e39,"y":5})");
  json refused = Send(R"({"cmd":"pointer","action":"move","x":1,"y":1})");
  EXPECT_EQ(refused["ok"], false);
  EXPECT_NE(refused["error"].get<std::string>().find("step first"), std::string::npos) << refused.dump();
  Ok(R"({"cmd":"step","frames":1})");
  EXPECT_EQ(engine::Input::Instance().pointerPosition().x, 2.f * static_cast<float>(engine::Screen::width()))
      << "a point far off the screen reaches the game near it";
  // One frame was used above, so cap - 1 states are left, and 1100 frames must be enough to drain
  // them. Raise the number with the cap, or the count below will not be 1.
  Ok(R"({"cmd":"step","frames":1100})");
  EXPECT_EQ(Ok(R"({"cmd":"pointer","action":"move","x":1,"y":1})")["queued"], 1) << "stepping made room";
}

TEST_F(DriverTest, PointerStatesReachInputOneSteppedFrameEach) {
  engine::Input& in = engine::Input::Instance();
  Ok(R"({"cmd":"step","frames":1})");
  // queued counts the states still waiting, this one included.
  EXPECT_EQ(Ok(R"({"cmd":"pointer","action":"down","x":100,"y":200})")["queued"], 1);
  EXPECT_FALSE(in.GetPointer()) << "applied to the next stepped frame";
  Ok(R"({"cmd":"step","frames":1})");
  EXPECT_TRUE(in.GetPointerDown());
  EXPECT_EQ(in.pointerPosition(), engine::Vector2(100, 200));

  Ok(R"({"cmd":"pointer","action":"move","x":150.5,"y":260})");
  Ok(R"({"cmd":"step","frames":1})");
  EXPECT_TRUE(in.GetPointer());
  EXPECT_FALSE(in.GetPointerDown());
  EXPECT_EQ(in.pointerPosition(), engine::Vector2(150.5f, 260));
  // The delta is measured from the position in the previous frame: 150.5 - 100 = 50.5 and 260 -
  // 200 = 60. These values are exact in a float, so plain equality works.
  EXPECT_EQ(in.pointerDelta(), engine::Vector2(50.5f, 60));
  Ok(R"({"cmd":"step","frames":10})");
  EXPECT_TRUE(in.GetPointer()) << "held until an up";

  Ok(R"({"cmd":"pointer","action":"up","x":150,"y":260})");
  Ok(R"({"cmd":"step","frames":1})");
  EXPECT_TRUE(in.GetPointerUp());

  // A down and an up sent together are still a press and a release, in that order.
  Ok(R"({"cmd":"pointer","action":"down","x":10,"y":20})");
  Ok(R"({"cmd":"pointer","action":"move","x":30,"y":40})");
  // The three states wait in the queue together, and the steps below take them off one at a time:
  // down at (10, 20), held at (30, 40), then the release. Merged into one frame, they would leave
  // no frame in which the press shows.
  EXPECT_EQ(Ok(R"({"cmd":"pointer","action":"up","x":30,"y":40})")["queued"], 3);
  Ok(R"({"cmd":"step","frames":1})");
  EXPECT_TRUE(in.GetPointerDown());
  EXPECT_EQ(in.pointerPosition(), engine::Vector2(10, 20));
  Ok(R"({"cmd":"step","frames":1})");
  EXPECT_TRUE(in.GetPointer()) << "a move after a down stays down";
  EXPECT_EQ(in.pointerPosition(), engine::Vector2(30, 40));
  Ok(R"({"cmd":"step","frames":1})");
  EXPECT_TRUE(in.GetPointerUp());

  // A move with the pointer up only hovers.
  Ok(R"({"cmd":"pointer","action":"move","x":5,"y":6})");
  Ok(R"({"cmd":"step","frames":1})");
  EXPECT_FALSE(in.GetPointer());
  EXPECT_EQ(in.pointerPosition(), engine::Vector2(5, 6));
}

// --- UI and scene queries in the yard --------------------------------------------------------------

class DriverYardTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it is checked here;
    // going on would make ReachYard send commands through a null driver_.
    if (HasFatalFailure()) return;
    ReachYard();
    if (HasFatalFailure()) return;
    // A canvas of the test's own over the game's HUD, with a button the way the game builds them.
    canvas_ = engine::CreateCanvas(engine(), "DriverTestCanvas", 10);
    button_ = engine::CreateUIObject(engine(), "TestButton", &canvas_->transform());
    button_->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::BottomLeft, {300, 120}, {40, 60});
    button_->AddComponent<engine::Image>();
    button_->AddComponent<engine::Button>()->onClick.Subscribe([this] { ++clicks_; });
  }

  // Both point to objects created through the engine; the fixture does not delete them. They are
  // null until SetUp has got past ReachYard.
  engine::Canvas* canvas_ = nullptr;
  engine::GameObject* button_ = nullptr;
  int clicks_ = 0;
};

TEST_F(DriverYardTest, TapClicksTheActiveUIElementByNameInTwoFrames) {
  const int64_t frame = Frame();
  json a = Ok(R"({"cmd":"tap","name":"TestButton"})");
  // No step is sent: tap runs its own frames, so the click has already happened when the answer
  // arrives.
  EXPECT_EQ(clicks_, 1);
  EXPECT_EQ(a["frame"].get<int64_t>(), frame + 2) << "down in one frame, up in the next";
  EXPECT_EQ(a["hit"], "TestButton");
  auto centre = engine::EventSystem::ScreenCenterOf(button_);
  ASSERT_TRUE(centre);
  EXPECT_FLOAT_EQ(a["x"].get<float>(), centre->x);
  EXPECT_FLOAT_EQ(a["y"].get<float>(), centre->y);
  EXPECT_FALSE(engine::Input::Instance().GetPointer()) << "the tap leaves the pointer up";

  Ok(R"({"cmd":"tap","name":"TestButton"})");
  EXPECT_EQ(clicks_, 2);

  // Pointer states sent before a tap get their frames first.
  Ok(R"({"cmd":"pointer","action":"move","x":1,"y":1})");
  a = Ok(R"({"cmd":"tap","name":"TestButton"})");
  // Counted from the start of the test: two taps of two frames each, one frame for the waiting
  // move and two for this tap, 4 + 1 + 2 = 7.
  EXPECT_EQ(a["frame"].get<int64_t>(), frame + 7);
  EXPECT_EQ(clicks_, 3);

  button_->SetActive(false);
  json err = Send(R"({"cmd":"tap","name":"TestButton"})");
  EXPECT_EQ(err["ok"], false);
  EXPECT_NE(err["error"].get<std::string>().find("no active UI element named 'TestButton'"), std::string::npos);
  EXPECT_EQ(clicks_, 3);
  EXPECT_EQ(Frame(), frame + 7) << "a refused tap steps nothing";

  json notUi = Send(R"({"cmd":"tap","name":"DebugTools"})");
  EXPECT_EQ(notUi["ok"], false) << "an object outside every canvas is not a UI element";
}

TEST_F(DriverYardTest, TapReportsWhatCoversTheElement) {
  engine::Canvas* top = engine::CreateCanvas(engine(), "Cover", 20);
  engine::GameObject* sheet = engine::CreateUIObject(engine(), "Sheet", &top->transform());
  sheet->GetComponent<engine::RectTransform>()->StretchToParent();
  sheet->AddComponent<engine::Image>();
  // The tap itself succeeds, so ok is true; the caller learns from hit that something else took
  // it. Sheet fills a canvas created with 20 against the button canvas's 10, so it lies on top.
  json a = Ok(R"({"cmd":"tap","name":"TestButton"})");
  EXPECT_EQ(a["hit"], "Sheet");
  EXPECT_EQ(clicks_, 0) << "the tap goes through the UI hit test like a finger";
}

TEST_F(DriverYardTest, FindByNameAndByComponent) {
  engine::GameObject* marker = engine().CreateGameObject("DriverMarker");
  marker->transform().SetPosition({1, 0, 2});
  // The child has its parent's name, so one search has to return both, and the paths tell them
  // apart: DriverMarker and DriverMarker/DriverMarker.
  engine::GameObject* hidden = engine().CreateGameObject("DriverMarker", &marker->transform());
  hidden->SetActive(false);
  Ok(R"({"cmd":"step","frames":1})");

  json objects = Ok(R"({"cmd":"find","name":"DriverMarker"})")["objects"];
  ASSERT_EQ(objects.size(), 2u) << "inactive objects are found too";
  EXPECT_EQ(objects[0]["path"], "DriverMarker");
  EXPECT_EQ(objects[0]["name"], "DriverMarker");
  EXPECT_EQ(objects[0]["active"], true);
  EXPECT_EQ(objects[0]["position"], json::array({1.0, 0.0, 2.0}));
  EXPECT_EQ(objects[0]["components"], json::array());
  engine::Camera* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);
  engine::Vector3 s = cam->WorldToScreenPoint({1, 0, 2});
  ASSERT_TRUE(objects[0]["screen"].is_array());
  EXPECT_FLOAT_EQ(objects[0]["screen"][0].get<float>(), s.x);
  EXPECT_FLOAT_EQ(objects[0]["screen"][1].get<float>(), s.y);
  EXPECT_EQ(objects[1]["path"], "DriverMarker/DriverMarker");
  EXPECT_EQ(objects[1]["active"], false);

  json camera = Ok(R"({"cmd":"find","name":"Main Camera"})")["objects"];
  ASSERT_EQ(camera.size(), 1u);
  EXPECT_TRUE(Has(camera[0]["components"], "Camera")) << "class names without namespaces: " << camera[0];
  EXPECT_TRUE(camera[0]["screen"].is_null()) << "the camera's own position is not in front of it";

  json button = Ok(R"({"cmd":"find","name":"TestButton"})")["objects"];
  ASSERT_EQ(button.size(), 1u);
  EXPECT_EQ(button[0]["path"], "DriverTestCanvas/TestButton");
  EXPECT_EQ(button[0]["components"], json::array({"RectTransform", "Image", "Button"}));
  auto centre = engine::EventSystem::ScreenCenterOf(button_);
  EXPECT_FLOAT_EQ(button[0]["screen"][0].get<float>(), centre->x) << "a UI element answers its centre";
  EXPECT_FLOAT_EQ(button[0]["screen"][1].get<float>(), centre->y);

  // The short and the qualified class name must both work. The yard may hold other buttons, so the
  // loop looks for the test's own among the results instead of expecting a fixed number.
  for (const char* component : {"Button", "engine::Button"}) {
    json found = Ok(std::string(R"({"cmd":"find","component":")") + component + "\"}")["objects"];
    bool sawTestButton = false;
    for (const json& o : found) {
      EXPECT_TRUE(Has(o["components"], "Button")) << o;
      sawTestButton = sawTestButton || o["path"] == "DriverTestCanvas/TestButton";
    }
    EXPECT_TRUE(sawTestButton) << component << ": " << found;
  }
  json tools = Ok(R"({"cmd":"find","component":"DebugTools"})")["objects"];
  ASSERT_EQ(tools.size(), 1u) << "the game's own classes by name";
  EXPECT_EQ(tools[0]["name"], "DebugTools");
  EXPECT_EQ(Ok(R"({"cmd":"find","component":"Butto"})")["objects"], json::array()) << "names match whole";
  EXPECT_EQ(Ok(R"({"cmd":"find","name":"Nobody"})")["objects"], json::array());

  // Destroying the marker takes its child along: after one frame the name that matched two objects
  // matches none.
  engine().Destroy(marker);
  Ok(R"({"cmd":"step","frames":1})");
  EXPECT_EQ(Ok(R"({"cmd":"find","name":"DriverMarker"})")["objects"], json::array()) << "destroyed objects go";
}

TEST_F(DriverYardTest, TextReadsUILabelsAndWorldLabels) {
  engine::GameObject* label = engine::CreateUIObject(engine(), "ScoreLabel", &canvas_->transform());
  auto* text = label->AddComponent<engine::Text>();
  text->text = "$ 42";
  engine::GameObject* tag = engine().CreateGameObject("PriceTag");
  tag->AddComponent<engine::WorldLabel>()->text = "$120";
  // The inactive Dup is created first, so a search that took the first match would answer "old".
  engine::GameObject* old = engine::CreateUIObject(engine(), "Dup", &canvas_->transform());
  old->AddComponent<engine::Text>()->text = "old";
  old->SetActive(false);
  engine::CreateUIObject(engine(), "Dup", &canvas_->transform())->AddComponent<engine::Text>()->text = "new";
  engine().CreateGameObject("Plain");

  json a = Ok(R"({"cmd":"text","name":"ScoreLabel"})");
  EXPECT_EQ(a["text"], "$ 42");
  EXPECT_EQ(a["path"], "DriverTestCanvas/ScoreLabel");
  text->text = "$ 43";
  EXPECT_EQ(Ok(R"({"cmd":"text","name":"ScoreLabel"})")["text"], "$ 43") << "read live, not cached";
  EXPECT_EQ(Ok(R"({"cmd":"text","name":"PriceTag"})")["text"], "$120");
  a = Ok(R"({"cmd":"text","name":"Dup"})");
  EXPECT_EQ(a["text"], "new") << "an active label wins over an inactive one";
  EXPECT_EQ(a["active"], true);

  // Plain exists but carries no label, which must give a different error from a name that is not
  // found.
  json err = Send(R"({"cmd":"text","name":"Plain"})");
  EXPECT_EQ(err["ok"], false);
  EXPECT_NE(err["error"].get<std::string>().find("'Plain' has no Text or WorldLabel"), std::string::npos)
      << err.dump();
}

// --- Game state ------------------------------------------------------------------------------------

TEST_F(DriverTest, CountersReadTheMoneyService) {
  ReachYard();
  MoneyService* money = AllServices::Instance().Single<MoneyService>();
  ASSERT_NE(money, nullptr);
  // Four different values, so a counter name wired to the wrong field shows up.
  money->CountMoney.SetValue(11);
  money->CountDetails.SetValue(22);
  money->CountWheels.SetValue(33);
  money->CountSpoilers.SetValue(44);
  const struct {
    const char* name;
    int value;
  } cases[] = {{"CountMoney", 11}, {"CountDetails", 22}, {"CountWheels", 33}, {"CountSpoilers", 44}};
  for (auto c : cases)
    EXPECT_EQ(Ok(std::string(R"({"cmd":"counter","name":")") + c.name + "\"}")["value"], c.value) << c.name;
}

TEST_F(DriverTest, PrefShowsTheAutosavedCounterAndEachType) {
  ReachYard();
  Ok(R"({"cmd":"key","key":"M"})");
  Ok(R"({"cmd":"step","frames":1})");
  const int money = Money();
  json before = Ok(R"({"cmd":"pref","key":"CountMoney"})");
  // The key may be missing or hold an older amount; what it must not hold is the money just added.
  // When exists is false, && keeps the absent value from being read.
  EXPECT_FALSE(before["exists"] == true && before["value"] == money) << "not saved yet";

  // 3660 / 60 = 61 seconds, just past the one-minute autosave.
  Ok(R"({"cmd":"step","frames":3660})");
  json a = Ok(R"({"cmd":"pref","key":"CountMoney"})");
  EXPECT_EQ(a["exists"], true);
  EXPECT_EQ(a["type"], "int");
  EXPECT_EQ(a["value"], Money()) << "the autosave wrote the counter";
  EXPECT_GE(a["value"].get<int>(), 10000);

  // 0.25 has an exact float form, so it comes back unchanged as a double. The quotes in the string
  // have to be escaped in the answer and restored by the parser.
  host_.prefs().SetFloat("DriverFloat", 0.25f);
  host_.prefs().SetString("DriverString", "yard \"one\"");
  a = Ok(R"({"cmd":"pref","key":"DriverFloat"})");
  EXPECT_EQ(a["type"], "float");
  EXPECT_DOUBLE_EQ(a["value"].get<double>(), 0.25);
  a = Ok(R"({"cmd":"pref","key":"DriverString"})");
  EXPECT_EQ(a["type"], "string");
  EXPECT_EQ(a["value"], "yard \"one\"");
  // A missing key is a normal answer, not an error: ok is true, exists is false and there is no
  // value.
  a = Ok(R"({"cmd":"pref","key":"NoSuchKey"})");
  EXPECT_EQ(a["exists"], false);
  EXPECT_FALSE(a.contains("value"));
}

TEST_F(DriverTest, LogAnswersTheLinesSinceAnIndex) {
  Ok(R"({"cmd":"step","frames":5})");
  json all = Ok(R"({"cmd":"log","since":0})");
  const auto& lines = host_.memoryLog().lines();
  EXPECT_EQ(all["lines"], json(lines));
  EXPECT_EQ(all["next"].get<size_t>(), lines.size());
  EXPECT_FALSE(lines.empty()) << "start-up logs something";

  // next is copied before the new lines are logged and is the index to pass as since the following
  // time. Nothing is stepped from here on, so the game adds no lines in between.
  const size_t next = all["next"].get<size_t>();
  engine::Log("driver line one");
  engine::Log("driver line two");
  json fresh = Ok(R"({"cmd":"log","since":)" + std::to_string(next) + "}");
  EXPECT_EQ(fresh["lines"], json::array({"driver line one", "driver line two"}));
  EXPECT_EQ(fresh["next"].get<size_t>(), next + 2);
  json tail = Ok(R"({"cmd":"log","since":)" + std::to_string(next + 1) + "}");
  EXPECT_EQ(tail["lines"], json::array({"driver line two"}));
  json beyond = Ok(R"({"cmd":"log","since":100000})");
  EXPECT_EQ(beyond["lines"], json::array());
  // An index past the end is accepted; next then gives the true end of the log, not 100000.
  EXPECT_EQ(beyond["next"].get<size_t>(), next + 2);
}

TEST_F(DriverTest, ScreenshotGoesThroughTheAppsHook) {
  std::string asked;
  // The lambda plays the part of the app: it notes the file name it is given and fails for one
  // chosen name, so both the name passed in and the error text passed back can be checked.
  driver_->screenshotHook = [&asked](const std::string& file, std::string* error) {
    asked = file;
    if (file == "full.png") {
      *error = "disk full";
      return false;
    }
    return true;
  };
  json a = Ok(R"({"cmd":"screenshot","file":"yard.png"})");
  EXPECT_EQ(asked, "yard.png");
  EXPECT_EQ(a["file"], "yard.png");
  json err = Send(R"({"cmd":"screenshot","file":"full.png"})");
  EXPECT_EQ(err["ok"], false);
  EXPECT_NE(err["error"].get<std::string>().find("disk full"), std::string::npos);
}

TEST_F(DriverTest, QuitFlushesThePreferencesAndEndsTheSession) {
  Ok(R"({"cmd":"step","frames":3})");
  host_.prefs().SetInt("DriverQuitKey", 7);
  // Shows that there is something to write, so the zero after quit proves a flush.
  ASSERT_GT(host_.prefs().PendingCount(), 0u);
  Ok(R"({"cmd":"quit"})");
  EXPECT_TRUE(driver_->quitRequested());
  EXPECT_EQ(host_.prefs().PendingCount(), 0u);
  std::string error;
  // A second store opened on the same directory reads what is on disk, not what the host holds in
  // memory.
  auto onDisk = engine::PreferenceStore::Open(dir_.str(), &error);
  ASSERT_NE(onDisk, nullptr) << error;
  EXPECT_EQ(onDisk->GetInt("DriverQuitKey"), 7) << "the value reached the file";

  // The engine is asked directly, because Frame() sends a step and the driver refuses that after
  // quit.
  const int64_t frame = engine().time().frameCount;
  json after = Send(R"({"cmd":"step","frames":1})");
  EXPECT_EQ(after["ok"], false);
  EXPECT_EQ(engine().time().frameCount, frame);
}

TEST_F(DriverTest, LoopAnswersEachLineAndStopsAtQuit) {
  std::istringstream in(
      "{\"cmd\":\"step\",\"frames\":2}\n"
      "garbage\n"
      "\n"
      "{\"cmd\":\"quit\"}\n"
      "{\"cmd\":\"step\",\"frames\":5}\n");
  std::ostringstream out;
  const int64_t frame = engine().time().frameCount;
  // Five lines go in and four answers come out: the step, two errors and the quit. The loop is
  // given the host, so the fixture's driver_ takes no part.
  EXPECT_EQ(content::RunDriverLoop(host_, in, out), 0);
  std::vector<std::string> lines = e2e::Lines(out.str());
  ASSERT_EQ(lines.size(), 4u) << out.str();
  json first = json::parse(lines[0]);
  EXPECT_EQ(first["ok"], true);
  EXPECT_EQ(first["frame"].get<int64_t>(), frame + 2);
  EXPECT_EQ(json::parse(lines[1])["ok"], false);
  EXPECT_EQ(json::parse(lines[2])["ok"], false) << "a blank line still gets its answer";
  EXPECT_EQ(json::parse(lines[3])["ok"], true);
  EXPECT_EQ(engine().time().frameCount, frame + 2) << "nothing after quit is read";
}

TEST_F(DriverTest, LoopEndsAtEndOfInput) {
  // No quit is sent; running out of input ends the loop with the same result of 0.
  std::istringstream in("{\"cmd\":\"step\",\"frames\":1}");
  std::ostringstream out;
  EXPECT_EQ(content::RunDriverLoop(host_, in, out), 0);
  EXPECT_EQ(e2e::Lines(out.str()).size(), 1u) << "a last line without a newline is still a command";
}

}  // namespace
