/*
 * Plays the game from text commands: one JSON object per line comes in, one JSON answer per line
 * goes out. Handle parses a line and passes it to DriverCommands, whose table picks the handler
 * and the fields it accepts; whatever is thrown on the way becomes an error answer. Key and
 * pointer commands only fill queues in the Driver, and FeedInput moves them into the engine's
 * Input during a frame, so they have no effect until a step or tap command runs frames. An axis
 * value is set at once, and the query commands read the state left between frames.
 */
#include "content/driver.h"

#include "engine/ui/controls.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/world_label.h"
#include "game/infrastructure/services/all_services.h"
#include "game/persistence/money_service.h"

namespace content {

namespace {

using json = nlohmann::json;
// Answers keep "ok" first, so a reader sees the outcome before the payload.
using Answer = nlohmann::ordered_json;
using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;

// A command the client got wrong; becomes an error answer, never leaves the driver.
struct CommandError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

Answer Ok() { return Answer{{"ok", true}}; }

Answer Error(const std::string& message) { return Answer{{"ok", false}, {"error", message}}; }

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// The fields of one command, checked against the ones it takes.
class Fields {
 public:
  // Checks the names up front, so a misspelt field is an error instead of being ignored. Both
  // references are kept, not copied: the command object and its name must outlive this object, as
  // they do inside Run.
  Fields(const json& obj, const std::string& cmd, std::span<const std::string_view> allowed)
      : obj_(obj), cmd_(cmd) {
    for (const auto& [key, value] : obj.items()) {
      if (key == "cmd") continue;
      // Unused slots of a command's field list are empty strings, so without the first test a JSON
      // key of "" would match one and be accepted.
      if (!key.empty() && std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
      std::string expected;
      for (std::string_view a : allowed)
        if (!a.empty()) expected += (expected.empty() ? "" : ", ") + std::string(a);
      throw CommandError("unknown field " + Quoted(key) + " for " + cmd_ +
                         (expected.empty() ? " (it takes none)" : " (it takes " + expected + ")"));
    }
  }

  bool Has(const char* name) const { return obj_.contains(name); }

  const json& Required(const char* name) const {
    auto it = obj_.find(name);
    if (it == obj_.end()) throw CommandError(cmd_ + ": missing field " + Quoted(name));
    return *it;
  }

  std::string String(const char* name, bool allowEmpty = false) const {
    const json& v = Required(name);
    if (!v.is_string()) throw CommandError(cmd_ + ": field " + Quoted(name) + " must be a string");
    std::string s = v.get<std::string>();
    if (s.empty() && !allowEmpty) throw CommandError(cmd_ + ": field " + Quoted(name) + " must not be empty");
    return s;
  }

  double Number(const char* name) const {
    const json& v = Required(name);
    if (!v.is_number()) throw CommandError(cmd_ + ": field " + Quoted(name) + " must be a number");
    double d = v.get<double>();
    if (!std::isfinite(d)) throw CommandError(cmd_ + ": field " + Quoted(name) + " must be a finite number");
    return d;
  }

  // A whole number in [lo, hi]; an integral float (600.0) counts, since some encoders write those.
  int64_t Integer(const char* name, int64_t lo, int64_t hi, const std::string& hiHint = "") const {
    const json& v = Required(name);
    auto outOfRange = [&] {
      return CommandError(cmd_ + ": field " + Quoted(name) + " must be from " + std::to_string(lo) + " to " +
                          std::to_string(hi) + hiHint);
    };
    // The parser stores whole numbers without a minus sign as unsigned, so negative ones reach the
    // next branch. Only hi is tested here, which is enough for a lo of zero or below; both callers
    // pass 0. Comparing as unsigned keeps values above the int64_t range from wrapping to negative
    // ones.
    if (v.is_number_unsigned()) {
      uint64_t u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(hi)) throw outOfRange();
      return static_cast<int64_t>(u);
    }
    if (v.is_number_integer()) {
      int64_t i = v.get<int64_t>();
      if (i < lo || i > hi) throw outOfRange();
      return i;
    }
    // 600.0 passes as 600, while 600.5 is refused. INT64_MAX turned into a double rounds up to
    // 2^63, so comparing with hi alone would let 2^63 through, and that does not fit in int64_t.
    if (v.is_number_float()) {
      double d = v.get<double>();
      if (!std::isfinite(d) || d != std::floor(d))
        throw CommandError(cmd_ + ": field " + Quoted(name) + " must be a whole number");
      // The last test keeps the conversion defined when hi is near the top of int64_t.
      if (d < static_cast<double>(lo) || d > static_cast<double>(hi) || d >= 9.2e18) throw outOfRange();
      return static_cast<int64_t>(d);
    }
    throw CommandError(cmd_ + ": field " + Quoted(name) + " must be a whole number");
  }

 private:
  const json& obj_;
  const std::string& cmd_;
};

struct TypeNames {
  std::string full;   // demangled, with namespaces
  std::string plain;  // without them: what find answers and matches first
};

// The result is a reference into the cache. It stays valid when later types are added, because
// unordered_map does not move its elements when it grows.
const TypeNames& NamesOf(const std::type_info& type) {
  // Filled once per component type; the driver runs on the main thread only.
  static std::unordered_map<std::type_index, TypeNames> cache;
  auto it = cache.find(type);
  if (it != cache.end()) return it->second;
  int status = 0;
  // The demangler allocates its result with malloc, hence the free as deleter. If it fails, the
  // raw type name is used instead.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  TypeNames names;
  names.full = status == 0 && demangled ? demangled.get() : type.name();
  // Only separators outside template arguments and "(anonymous namespace)" end a namespace.
  size_t start = 0;
  // Depth counts open brackets, and start moves past each "::" found at depth 0. For
  // "a::Foo<b::Bar>" only the first separator counts, giving "Foo<b::Bar>"; for "(anonymous
  // namespace)::Foo" the one after the closing bracket does, giving "Foo".
  int depth = 0;
  for (size_t i = 0; i < names.full.size(); ++i) {
    char c = names.full[i];
    if (c == '<' || c == '(') {
      ++depth;
    } else if (c == '>' || c == ')') {
      --depth;
    } else if (depth == 0 && c == ':' && i + 1 < names.full.size() && names.full[i + 1] == ':') {
      start = i + 2;
      ++i;
    }
  }
  names.plain = names.full.substr(start);
  return cache.emplace(type, std::move(names)).first->second;
}

// Walks from the object up to its root, then joins the names in reverse, so the root comes first:
// "Root/Panel/Button". Names are not unique, so two siblings can share a path.
std::string PathOf(const engine::GameObject& go) {
  std::vector<const std::string*> names;
  for (const engine::Transform* t = &go.transform(); t; t = t->parent()) names.push_back(&t->gameObject()->name());
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += **it;
  }
  return path;
}

// UI elements answer the centre of their rectangle (what a tap would hit); world objects their
// projection through the main camera, null without one or behind it.
Answer ScreenOf(const engine::GameObject& go) {
  // A UI element whose centre cannot be determined falls through to the camera projection below.
  if (go.GetComponent<engine::RectTransform>()) {
    if (auto c = engine::EventSystem::ScreenCenterOf(&go)) return Answer::array({c->x, c->y});
  }
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return nullptr;
  engine::Vector3 s = cam->WorldToScreenPoint(go.transform().position());
  // Nearer than the near plane is not on screen; it also keeps rounding from putting the camera's own
  // position a hair in front of it.
  if (!(s.z > cam->nearClipPlane)) return nullptr;
  return Answer::array({s.x, s.y});
}

Answer Describe(const engine::GameObject& go) {
  engine::Vector3 p = go.transform().position();
  Answer components = Answer::array();
  // Empty slots and components already being destroyed are left out, here and in
  // HasComponentNamed, so the list shown and the search agree.
  for (const auto& c : go.components())
    if (c && !c->isDestroying()) components.push_back(NamesOf(typeid(*c)).plain);
  Answer a{{"path", PathOf(go)},
           {"name", go.name()},
           {"active", go.activeInHierarchy()},
           {"position", Answer::array({p.x, p.y, p.z})},
           {"screen", ScreenOf(go)},
           {"components", std::move(components)}};
  // The key is present only for objects with a Button; its absence does not mean false.
  if (const auto* button = go.GetComponent<engine::Button>()) a["interactable"] = button->IsInteractable();
  return a;
}

// Compares the exact dynamic type, so the name of a base class does not find objects holding a
// derived one. The full name also matches, which tells apart types that share a plain name.
bool HasComponentNamed(const engine::GameObject& go, std::string_view name) {
  for (const auto& c : go.components()) {
    if (!c || c->isDestroying()) continue;
    const TypeNames& n = NamesOf(typeid(*c));
    if (n.plain == name || n.full == name) return true;
  }
  return false;
}

const char* TypeName(engine::PrefType t) {
  switch (t) {
    case engine::PrefType::Int: return "int";
    case engine::PrefType::Float: return "float";
    case engine::PrefType::String: return "string";
  }
  return "int";
}

}  // namespace

// The commands, with access to the driver's input queues.
class DriverCommands {
 public:
  explicit DriverCommands(Driver& d) : d_(d) {}

  Answer Run(const json& cmd) {
    if (!cmd.is_object()) throw CommandError("a command must be a JSON object");
    auto it = cmd.find("cmd");
    if (it == cmd.end()) throw CommandError("missing field 'cmd'");
    if (!it->is_string()) throw CommandError("field 'cmd' must be a string");
    const std::string name = it->get<std::string>();
    // Tested before quit itself is looked at, so a second quit is answered with an error too.
    if (d_.quit_) throw CommandError("the driver has quit; no more commands");

    // Handled ahead of the table because the table's commands need a running game, and quit must
    // work without one. The empty list makes any extra field an error.
    if (name == "quit") return Quit(Fields(cmd, name, {}));
    using Handler = Answer (DriverCommands::*)(const Fields&);
    // A command with more than three fields needs a larger array here; shorter lists leave empty
    // entries, which Fields skips.
    struct Entry {
      const char* name;
      Handler handler;
      std::string_view fields[3];  // empty entries unused
    };
    static const Entry kCommands[] = {
        {"step", &DriverCommands::Step, {"frames"}},
        {"axis", &DriverCommands::Axis, {"x", "y"}},
        {"key", &DriverCommands::Key, {"key"}},
        {"pointer", &DriverCommands::Pointer, {"action", "x", "y"}},
        {"tap", &DriverCommands::Tap, {"name"}},
        {"find", &DriverCommands::Find, {"name", "component"}},
        {"text", &DriverCommands::Text, {"name"}},
        {"counter", &DriverCommands::Counter, {"name"}},
        {"pref", &DriverCommands::Pref, {"key"}},
        {"log", &DriverCommands::Log, {"since"}},
        {"screenshot", &DriverCommands::Screenshot, {"file"}},
    };
    for (const Entry& e : kCommands) {
      if (name != e.name) continue;
      // Fields are checked before the running test, so a malformed command is reported as such
      // even when the game is down.
      Fields fields(cmd, name, e.fields);
      if (!d_.host_.running()) throw CommandError(name + ": the game is not running");
      return (this->*e.handler)(fields);
    }
    std::string known = "quit";
    for (const Entry& e : kCommands) known += std::string(", ") + e.name;
    throw CommandError("unknown cmd " + Quoted(name) + " (known: " + known + ")");
  }

 private:
  Answer FrameAnswer() {
    const engine::TimeState& t = d_.host_.engine().time();
    Answer a = Ok();
    a["frame"] = t.frameCount;
    a["time"] = t.time;
    return a;
  }

  // Zero frames is allowed: nothing runs, and the answer just gives the current frame and time.
  // The upper limit bounds how long one command can hold up its answer.
  Answer Step(const Fields& f) {
    int64_t frames = f.Integer("frames", 0, Driver::kMaxFramesPerStep, " per step (send several steps)");
    for (int64_t i = 0; i < frames; ++i) d_.Step();
    return FrameAnswer();
  }

  Answer Axis(const Fields& f) {
    // Both values are read and range-checked before either is set, so a bad y leaves the x axis as
    // it was.
    double x = f.Number("x"), y = f.Number("y");
    if (x < -1 || x > 1) throw CommandError("axis: field 'x' must be from -1 to 1");
    if (y < -1 || y > 1) throw CommandError("axis: field 'y' must be from -1 to 1");
    engine::Input& in = engine::Input::Instance();
    in.SetVirtualAxis("Horizontal", static_cast<float>(x));
    in.SetVirtualAxis("Vertical", static_cast<float>(y));
    return Ok();
  }

  Answer Key(const Fields& f) {
    std::string name = f.String("key");
    engine::Key key = engine::KeyFromName(name);
    if (key == engine::Key::None) throw CommandError("key: unknown key " + Quoted(name));
    auto& queue = d_.keysToPress_;
    // A key already waiting is not added again, so two identical commands with no frame between
    // them make one press. With a frame between them they make two, as FeedInput shows.
    if (std::find(queue.begin(), queue.end(), key) == queue.end()) queue.push_back(key);
    return Ok();
  }

  Answer Pointer(const Fields& f) {
    std::string action = f.String("action");
    double x = f.Number("x"), y = f.Number("y");
    bool down;
    if (action == "down") {
      down = true;
    } else if (action == "up") {
      down = false;
    } else if (action == "move") {
      // A move keeps whatever the pointer will be by then: held after a down, hovering after an up.
      down = d_.pointerQueue_.empty() ? engine::Input::Instance().GetPointer() : d_.pointerQueue_.back().down;
    } else {
      throw CommandError("pointer: field 'action' must be down, move or up, not " + Quoted(action));
    }
    // FeedInput takes one entry per frame, so down, move and up sent together need three frames to
    // play out. The answer's "queued" count is the number of frames still needed.
    d_.pointerQueue_.push_back({down, {static_cast<float>(x), static_cast<float>(y)}});
    Answer a = Ok();
    a["queued"] = d_.pointerQueue_.size();
    return a;
  }

  Answer Tap(const Fields& f) {
    std::string name = f.String("name");
    engine::EventSystem* events = engine::EventSystem::current();
    if (!events) throw CommandError("tap: the game has no UI event system");
    engine::GameObject* go = events->FindActiveByName(name);
    if (!go) throw CommandError("tap: no active UI element named " + Quoted(name));
    // The target is resolved before anything is queued, so a tap that fails here leaves the
    // pointer queue and the frame count untouched.
    std::optional<engine::Vector2> centre = engine::EventSystem::ScreenCenterOf(go);
    if (!centre) throw CommandError("tap: " + Quoted(name) + " has no RectTransform");
    // Pointer states sent before the tap still get their frames first, so nothing sent is lost.
    size_t before = d_.pointerQueue_.size();
    d_.pointerQueue_.push_back({true, *centre});
    d_.pointerQueue_.push_back({false, *centre});
    // Each frame uses up one queued state. With two states waiting, two frames run here, the third
    // presses and the fourth releases.
    for (size_t i = 0; i < before; ++i) d_.Step();
    d_.Step();
    // Read after the press frame and before the release frame, so it tells what the press landed
    // on, which can differ from the named element if something covers it. The name is copied at
    // once, since the release may destroy the object.
    engine::GameObject* hit = events->hit();
    Answer hitName = hit ? Answer(hit->name()) : Answer(nullptr);
    d_.Step();
    Answer a = FrameAnswer();
    a["x"] = centre->x;
    a["y"] = centre->y;
    a["hit"] = std::move(hitName);
    return a;
  }

  Answer Find(const Fields& f) {
    bool byName = f.Has("name"), byComponent = f.Has("component");
    // The two flags are equal both when neither field is given and when both are, so one test
    // refuses both cases.
    if (byName == byComponent) throw CommandError("find: give exactly one of 'name' and 'component'");
    std::string wanted = byName ? f.String("name") : f.String("component");
    Answer objects = Answer::array();
    // Inactive objects are included, with "active" telling them apart. No match is not an error:
    // the answer is ok with an empty list.
    for (const auto& go : d_.host_.engine().objects()) {
      if (!go || go->isDestroying()) continue;
      if (byName ? go->name() == wanted : HasComponentNamed(*go, wanted)) objects.push_back(Describe(*go));
    }
    Answer a = Ok();
    a["objects"] = std::move(objects);
    return a;
  }

  Answer Text(const Fields& f) {
    std::string name = f.String("name");
    // An active label wins over an inactive one of the same name.
    const engine::GameObject* found = nullptr;
    const std::string* text = nullptr;
    // Only picks the error message: an object of that name without a label, or no such object at
    // all.
    bool sawObject = false;
    for (const auto& go : d_.host_.engine().objects()) {
      if (!go || go->isDestroying() || go->name() != name) continue;
      sawObject = true;
      const std::string* t = nullptr;
      // When an object carries both kinds of label, the Text is the one reported.
      if (auto* label = go->GetComponent<engine::Text>())
        t = &label->text;
      else if (auto* world = go->GetComponent<engine::WorldLabel>())
        t = &world->text;
      if (!t) continue;
      // The first label found is kept until an active one replaces it. With an inactive, an active
      // and another active object in that order, the second is reported.
      if (!found || (!found->activeInHierarchy() && go->activeInHierarchy())) {
        found = go.get();
        text = t;
      }
      // Nothing can replace an active match, so the search ends. The pointer is set by now: a null
      // one would have been filled just above.
      if (found->activeInHierarchy()) break;
    }
    if (!found)
      throw CommandError(sawObject ? "text: " + Quoted(name) + " has no Text or WorldLabel"
                                   : "text: no object named " + Quoted(name));
    Answer a = Ok();
    a["text"] = *text;
    a["path"] = PathOf(*found);
    a["active"] = found->activeInHierarchy();
    return a;
  }

  Answer Counter(const Fields& f) {
    using Assets::Core::Infrastructure::Services::ResType;
    std::string name = f.String("name");
    ResType type;
    // Counters go by the keys they are saved under. A new counter needs a branch here and its name
    // in the error text below.
    if (name == MoneyService::CountMoneySaveKey) type = ResType::MONEY;
    else if (name == MoneyService::CountDetailsSaveKey) type = ResType::DETAIL;
    else if (name == MoneyService::CountWheelsSaveKey) type = ResType::WHEEL;
    else if (name == MoneyService::CountSpoilersSaveKey) type = ResType::SPOILER;
    else
      throw CommandError("counter: unknown counter " + Quoted(name) +
                         " (known: CountMoney, CountDetails, CountWheels, CountSpoilers)");
    // The service can be absent while the game is running, so the null case is answered as an
    // error that a client can retry after more frames.
    MoneyService* money = AllServices::Instance().Single<MoneyService>();
    if (!money) throw CommandError("counter: the game's counters are not up yet");
    Answer a = Ok();
    a["value"] = money->Counter(type).Value();
    return a;
  }

  Answer Pref(const Fields& f) {
    std::string key = f.String("key");
    const engine::PreferenceStore& prefs = d_.host_.prefs();
    // The stored type is looked up first, so the value is read with the getter that matches it. A
    // key that is not stored gives ok with "exists" false and neither type nor value.
    std::optional<engine::PrefType> type = prefs.TypeOf(key);
    Answer a = Ok();
    a["exists"] = type.has_value();
    if (!type) return a;
    a["type"] = TypeName(*type);
    switch (*type) {
      case engine::PrefType::Int: a["value"] = prefs.GetInt(key); break;
      case engine::PrefType::Float: a["value"] = prefs.GetFloat(key); break;
      case engine::PrefType::String: a["value"] = prefs.GetString(key); break;
    }
    return a;
  }

  Answer Log(const Fields& f) {
    int64_t since = f.Integer("since", 0, INT64_MAX);
    const std::vector<std::string>& lines = d_.host_.memoryLog().lines();
    Answer out = Answer::array();
    // The start is limited to the line count before the conversion to size_t, so a large "since"
    // gives an empty list. With 5 lines, since 3 returns the lines at 3 and 4, and since 9 returns
    // none; "next" is 5 both times, the value to send as "since" to get only newer lines.
    for (size_t i = static_cast<size_t>(std::min<int64_t>(since, static_cast<int64_t>(lines.size())));
         i < lines.size(); ++i)
      out.push_back(lines[i]);
    Answer a = Ok();
    a["lines"] = std::move(out);
    a["next"] = lines.size();
    return a;
  }

  Answer Screenshot(const Fields& f) {
    std::string file = f.String("file");
    // The hook is optional and is set only by a host able to take pictures, so its absence is an
    // ordinary error answer.
    if (!d_.screenshotHook) throw CommandError("no window: screenshots need --window");
    std::string error;
    if (!d_.screenshotHook(file, &error))
      throw CommandError("screenshot: " + (error.empty() ? "could not write " + file : error));
    Answer a = Ok();
    a["file"] = file;
    return a;
  }

  Answer Quit(const Fields&) {
    // Set before the flush, so a failed write still ends the session: the client gets the error,
    // and the loop stops all the same. Preferences are flushed only while the game is running.
    d_.quit_ = true;
    if (d_.host_.running() && !d_.host_.prefs().Flush())
      throw CommandError("quit: the preferences could not be written (see the log)");
    return Ok();
  }

  Driver& d_;
};

Driver::Driver(GameHost& host) : host_(host) {}

// Turns one line into one answer and lets no exception from parsing or running a command out,
// including those thrown by game code during a frame. DriverCommands is built anew for each line,
// so what must last between commands belongs in Driver.
std::string Driver::Handle(std::string_view line) {
  Answer answer;
  try {
    json cmd;
    try {
      // The inner try gives syntax errors their own wording; otherwise they would be reported
      // below as internal errors.
      cmd = json::parse(line.begin(), line.end());
    } catch (const json::exception& e) {  // a syntax error, or a number too large for a double
      throw CommandError(std::string("not JSON: ") + e.what());
    }
    answer = DriverCommands(*this).Run(cmd);
  } catch (const CommandError& e) {
    answer = Error(e.what());
  } catch (const std::exception& e) {
    answer = Error(std::string("internal error: ") + e.what());
  } catch (...) {
    answer = Error("internal error");
  }
  // Names and log lines are the game's own bytes; a stray invalid byte must not cost the answer.
  return answer.dump(-1, ' ', false, Answer::error_handler_t::replace);
}

// Input is handed over as a callback that the host runs as part of the frame, so each frame takes
// at most one pointer state and one round of keys. The afterFrame hook may be unset.
void Driver::Step() {
  host_.StepFrame([this] { FeedInput(); });
  if (afterFrame) afterFrame();
}

void Driver::FeedInput() {
  engine::Input& in = engine::Input::Instance();
  // Holds the keys pressed in the previous frame, so a key command is a press lasting one frame.
  for (engine::Key k : keysToRelease_) in.SetKey(k, false);
  // A key going up this frame goes down again in the next, so two key commands are two presses.
  size_t kept = 0, released = keysToRelease_.size();
  for (engine::Key k : keysToPress_) {
    // Computed anew on each pass, because the push_back below can reallocate the vector and
    // invalidate iterators.
    auto end = keysToRelease_.begin() + static_cast<std::ptrdiff_t>(released);
    if (std::find(keysToRelease_.begin(), end, k) != end) {
      // Moves the waiting key to the front of the same vector. "kept" never runs ahead of the read
      // position, so no unread key is overwritten.
      keysToPress_[kept++] = k;
    } else {
      in.SetKey(k, true);
      keysToRelease_.push_back(k);
    }
  }
  keysToPress_.resize(kept);
  // Drops only the keys released above. Example: A went down last frame and A and B are queued;
  // this frame releases A and presses B, leaving A to press and B to release in the next.
  keysToRelease_.erase(keysToRelease_.begin(), keysToRelease_.begin() + static_cast<std::ptrdiff_t>(released));

  // One state per frame lets the game see a down and an up as separate frames. With an empty queue
  // the pointer keeps its last state, so a down lasts until an up is sent.
  if (!pointerQueue_.empty()) {
    in.SetPointer(pointerQueue_.front().down, pointerQueue_.front().position);
    pointerQueue_.pop_front();
  }
}

int RunDriverLoop(Driver& driver, std::istream& in, std::ostream& out) {
  std::string line;
  // The quit flag is tested before reading, so after a quit the loop ends without waiting for
  // another line. The end of the input stops it as well.
  while (!driver.quitRequested() && std::getline(in, line)) {
    out << driver.Handle(line) << '\n';
    // Flushed after each answer, since a client may wait for it before sending its next command.
    out.flush();
  }
  // Failed commands show only in their answers, not in this result.
  return 0;
}

int RunDriverLoop(GameHost& host, std::istream& in, std::ostream& out) {
  Driver driver(host);
  return RunDriverLoop(driver, in, out);
}

}  // namespace content
