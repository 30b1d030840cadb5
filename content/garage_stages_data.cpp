// The garage stages' tuning, assets/Garage/GarageStages.json.
#include "content/garage_stages_content.h"

#include <string>

#include "engine/data/data_assets.h"
#include "engine/data/field_table.h"

namespace content {

namespace {

// Read in the file's order, a table per group, so the first fault in a file is the one told.
constexpr engine::DataField<GarageStageSettings> kCardFields[] = {
    {"cardStep", &GarageStageSettings::cardStep, 1.f, 2000.f, "canvas units"},
    {"brushRadius", &GarageStageSettings::brushRadius, 0.01f, 5.f, "m"},
    {"paintSoundDuration", &GarageStageSettings::paintSoundDuration, 0.f, 30.f, "s"},
};

constexpr engine::DataField<GarageStageSettings> kDoorFields[] = {
    {"doorCameraDistance", &GarageStageSettings::doorCameraDistance, 0.5f, 50.f, "m"},
    {"doorCameraPitch", &GarageStageSettings::doorCameraPitch, -89.f, 89.f, "deg"},
    {"hoodPauseDelay", &GarageStageSettings::hoodPauseDelay, 0.f, 30.f, "s"},
};

// The two gauge limits meet at 1, a full tyre: the good band starts at or below it and the worst
// band at or above it, so the good band reaches up to or across full pressure.
constexpr engine::DataField<GarageStageSettings> kPumpFields[] = {
    {"strokeSeconds", &GarageStageSettings::strokeSeconds, 0.05f, 30.f, "s"},
    {"strokePressure", &GarageStageSettings::strokePressure, 0.01f, 1.f, "pressure"},
    {"squeezeWeight", &GarageStageSettings::squeezeWeight, 0.f, 100.f, "weight"},
    {"gaugeGoodFrom", &GarageStageSettings::gaugeGoodFrom, 0.f, 1.f, "pressure"},
    {"gaugeWorstFrom", &GarageStageSettings::gaugeWorstFrom, 1.f, 3.f, "pressure"},
};

// The extra turn per stroke past full is limited to zero or a negative angle, so a file cannot
// make it positive.
constexpr engine::DataField<GarageStageSettings> kGaugeFields[] = {
    {"gaugeOverDegrees", &GarageStageSettings::gaugeOverDegrees, -70.f, 0.f, "deg"},
    {"needleSeconds", &GarageStageSettings::needleSeconds, 0.01f, 5.f, "s"},
    {"popupPhaseSeconds", &GarageStageSettings::popupPhaseSeconds, 0.f, 5.f, "s"},
};

constexpr engine::DataField<GarageStageSettings> kPumpPlaceFields[] = {
    {"pumpBack", &GarageStageSettings::pumpBack, -2.f, 2.f, "m"},
    {"pumpOut", &GarageStageSettings::pumpOut, -2.f, 2.f, "m"},
    {"pumpCameraDistance", &GarageStageSettings::pumpCameraDistance, 0.5f, 50.f, "m"},
    {"pumpCameraPitch", &GarageStageSettings::pumpCameraPitch, -89.f, 89.f, "deg"},
    {"pumpCameraHeading", &GarageStageSettings::pumpCameraHeading, -360.f, 360.f, "deg"},
};


}  // namespace

// The loader is registered on the first call, since Load needs it in place to turn the JSON into
// settings. The result refers to the object Load points to, so nothing is copied here.
const GarageStageSettings& GarageStageTuning() {
  static bool registered = false;
  if (!registered) {
    engine::DataAssets::RegisterLoader<GarageStageSettings>([](const engine::JsonNode& n) {
      GarageStageSettings s;
      // Vectors are not in the field tables, so this helper reads them between the table reads,
      // which keeps the whole sequence in the file's order. Moving a call changes which fault is
      // reported first.
      auto vec = [&](const char* f) {
        const auto v = n.Vec3(f);
        return engine::Vector3(v[0], v[1], v[2]);
      };
      engine::ReadFields(n, s, kCardFields);
      s.hoodCameraOffset = vec("hoodCameraOffset");
      engine::ReadFields(n, s, kDoorFields);
      s.collapseCameraOffset = vec("collapseCameraOffset");
      s.diskCameraOffset = vec("diskCameraOffset");
      s.spoilerCameraOffset = vec("spoilerCameraOffset");
      s.glassCameraOffset = vec("glassCameraOffset");
      s.paintCameraOffset = vec("paintCameraOffset");
      // The check below compares three values from this table, so it has to follow the read. With
      // gaugeGoodFrom 0.75, gaugeWorstFrom 1.25 and strokePressure 0.5, the width equals the
      // stroke and is refused: both ends are exclusive, so a stroke could go from 0.75 straight to
      // 1.25 and neither reading is good.
      engine::ReadFields(n, s, kPumpFields);
      // A band no wider than a stroke could be stepped over: a tyre that can never be pumped.
      if (s.gaugeWorstFrom - s.gaugeGoodFrom <= s.strokePressure)
        n.Fail("gaugeWorstFrom", "the good band (from gaugeGoodFrom to gaugeWorstFrom) must be wider than strokePressure");
      engine::ReadFields(n, s, kGaugeFields);
      const std::vector<engine::JsonNode> colors = n.Array("popupColors");
      // The loop below indexes three entries without looking at the size again, so the count is
      // settled first. The position in the list decides the meaning: entry 0 is not enough, 1
      // good, 2 too much.
      if (colors.size() != 3) n.Fail("popupColors", "expected three colours (not enough, good, too much)");
      for (size_t i = 0; i < 3; ++i) {
        const std::vector<engine::JsonNode> c = colors[i].AsArray();
        if (c.size() != 3) colors[i].Fail("", "expected [r, g, b]");
        s.popupColors[i] = {c[0].AsFloatIn(0, 1), c[1].AsFloatIn(0, 1), c[2].AsFloatIn(0, 1)};
      }
      engine::ReadFields(n, s, kPumpPlaceFields);
      return s;
    });
    registered = true;
  }
  const GarageStageSettings* s = engine::DataAssets::Load<GarageStageSettings>(GarageStageSettings::Path);
  // A null result becomes a DataError naming the full path, Root() followed by
  // /Garage/GarageStages.json, so callers get usable settings or an exception.
  if (!s) {
    const std::string file = engine::DataAssets::Root() + "/" + GarageStageSettings::Path + ".json";
    throw engine::DataError(file, "", file + ": cannot open file");
  }
  return *s;
}

}  // namespace content
