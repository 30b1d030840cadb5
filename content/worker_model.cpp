/*
 * Assembles the worker from cylinders, boxes and low-poly spheres, then hands the recolourable
 * parts to the skin system. Each part goes through one helper that gives it a lit mesh and a
 * MeshColorizer tied to that mesh's renderer. Collecting looks the parts up by object name, so the
 * model must be built under the same body first, and the names used here must match those in
 * kWorkerParts.
 */
#include "content/worker_model.h"

#include "content/yard_looks.h"
#include "engine/render/render.h"
#include "game/customization/mesh_colorizer.h"

namespace content {

namespace {
namespace palette = looks::palette;
namespace MeshBuilder = engine::MeshBuilder;
using engine::Vector3;
using engine::Vector4;

constexpr Vector4 kTrim{1.f, 0.86f, 0.25f, 1};
constexpr Vector4 kShoes{0.2f, 0.3f, 0.55f, 1};

void Part(engine::Engine& e, engine::Transform* body, const char* name, engine::MeshPtr mesh, const Vector4& color,
          const Vector3& at) {
  // The colorizer goes on the renderer's own object, not on body, because CollectWorkerColorizers
  // asks the object it finds by name for that component.
  engine::MeshRenderer* r = looks::AddMesh(e, body, name, std::move(mesh), looks::Lit(color), at);
  auto* colorizer = r->gameObject()->AddComponent<Assets::Core::UI::MeshColorizer>();
  colorizer->_meshRenderer = r;
  colorizer->_matId = 0;
}
}  // namespace

void BuildWorkerModel(engine::Engine& e, engine::Transform* body) {
  // Heights are measured from the soles at y = 0: a shoe 0.12 tall is centred at 0.06, and legs
  // 0.58 tall centred at 0.41 reach from 0.12 to 0.70, where the belt is centred.
  Part(e, body, "Legs", MeshBuilder::Cylinder(0.3f, 0.58f, 8), palette::kPlayerTrousers, {0, 0.41f, 0});
  Part(e, body, "ShoeL", MeshBuilder::Box({0.22f, 0.12f, 0.36f}), kShoes, {-0.14f, 0.06f, 0.05f});
  Part(e, body, "ShoeR", MeshBuilder::Box({0.22f, 0.12f, 0.36f}), kShoes, {0.14f, 0.06f, 0.05f});
  Part(e, body, "Belt", MeshBuilder::Cylinder(0.39f, 0.08f, 8), kTrim, {0, 0.7f, 0});
  Part(e, body, "Torso", MeshBuilder::Cylinder(0.38f, 0.7f, 8), palette::kPlayerShirt, {0, 1.09f, 0});
  Part(e, body, "SleeveL", MeshBuilder::Cylinder(0.11f, 0.55f, 6), palette::kPlayerShirt, {-0.48f, 1.12f, 0});
  Part(e, body, "SleeveR", MeshBuilder::Cylinder(0.11f, 0.55f, 6), palette::kPlayerShirt, {0.48f, 1.12f, 0});
  Part(e, body, "HandL", MeshBuilder::Icosphere(0.11f, 1), palette::kSkin, {-0.48f, 0.8f, 0});
  Part(e, body, "HandR", MeshBuilder::Icosphere(0.11f, 1), palette::kSkin, {0.48f, 0.8f, 0});
  Part(e, body, "Head", MeshBuilder::Icosphere(0.3f, 1), palette::kSkin, {0, 1.72f, 0});
  Part(e, body, "Nose", MeshBuilder::Box({0.1f, 0.1f, 0.1f}), palette::kSkin, {0, 1.7f, 0.3f});
  Part(e, body, "Cap", MeshBuilder::Cylinder(0.32f, 0.14f, 10), palette::kZone, {0, 1.95f, 0});
  Part(e, body, "Visor", MeshBuilder::Box({0.44f, 0.05f, 0.3f}), kTrim, {0, 1.9f, 0.3f});
}

void CollectWorkerColorizers(engine::Transform& body, Assets::Core::UI::PlayerColorChanger& changer) {
  // A part that is not found, or has no colorizer, is skipped. Groups are appended to and not
  // cleared here, so a second call on the same changer would list the parts twice.
  for (const WorkerPart& p : kWorkerParts)
    if (engine::Transform* t = body.Find(p.name))
      if (auto* c = t->gameObject()->GetComponent<Assets::Core::UI::MeshColorizer>()) changer.ColorizersGroup(p.group).emplace_back(c);
}

}  // namespace content
