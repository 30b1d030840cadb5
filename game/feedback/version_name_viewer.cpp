/*
 * Joins the version and the bucket name, each only if its flag is set, and overwrites the label's
 * text; with both flags off the label becomes empty.
 */
#include "game/feedback/version_name_viewer.h"

#include "engine/platform/publisher_sdk.h"
#include "engine/ui/graphic.h"

namespace Core::UI {

std::string VersionNameViewer::GetSampleName() const {
  std::string bucket = engine::IPublisherSdk::Instance().GetABGroupName();
  return bucket.empty() ? "Default" : bucket;
}

void VersionNameViewer::RefreshVersionName() {
  engine::Text* text = _text.get();
  if (!text) return;
  std::string s;
  if (_viewVersionName) s += GetVersionName() + " ";
  if (_viewSampleName) s += GetSampleName();
  text->text = s;
}

}  // namespace Core::UI
