#pragma once
// The completion popup: on every TUNING_DONE a praise banner grows in over a dimmed screen, then both
// fade out.
#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/ui.h"

namespace Assets::Core::UI {

class ViewerDone final : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> _audioSource;
  engine::Ref<engine::Image> _greateImage;  // the banner
  engine::Ref<engine::Image> _bgImage;      // the dimming background
  float _duration = 0.35f;                  // seconds of each phase

  void Start() override;
  void Show();
  void Stop();

 private:
  engine::Routine ShowAndHide();
  engine::RoutineHandle _routine;
};

}  // namespace Assets::Core::UI
