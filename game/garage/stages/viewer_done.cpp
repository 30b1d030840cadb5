/*
 * Plays the completion sound and animates two images when a TUNING_DONE message arrives. Start
 * subscribes, Show restarts the single routine held in _routine, and ShowAndHide runs two phases
 * of _duration seconds before Stop hides both images.
 */
#include "game/garage/stages/viewer_done.h"

#include "engine/core/time.h"
#include "engine/reactive/reactive.h"
#include "game/infrastructure/message.h"

namespace Assets::Core::UI {

using Infrastructure::Message;
using Infrastructure::MessageType;

void ViewerDone::Start() {
  engine::MessageBroker::Default()
      .Receive<Message>()
      .Where([](const Message& m) { return m.Type() == MessageType::TUNING_DONE; })
      .Subscribe([this](const Message&) { Show(); })
      .AddTo(this);
}

void ViewerDone::Show() {
  if (_audioSource) _audioSource->Play();
  // A second completion while one shows starts it over rather than running two at once.
  StopRoutine(_routine);
  _routine = StartRoutine(ShowAndHide());
}

engine::Routine ViewerDone::ShowAndHide() {
  engine::Image* banner = _greateImage.get();
  engine::Image* bg = _bgImage.get();
  // Both images are needed for the animation; with either missing, only the sound plays.
  if (!banner || !bg) co_return;
  banner->SetEnabled(true);
  bg->SetEnabled(true);
  // Scale and alpha are set afresh because a run that was cut short may have left them at any
  // value.
  banner->transform().SetLocalScale(engine::Vec3::one * 0.5f);
  engine::Vector4 bgColor = bg->color;
  bgColor.w = 0;
  bg->color = bgColor;
  engine::Vector4 bannerColor = banner->color;
  bannerColor.w = 1;
  banner->color = bannerColor;
  for (float t = 0; t < _duration;) {
    co_await engine::NextFrame{};
    t += engine::Time::deltaTime();
    const float c = _duration > 0 ? engine::Clamp01(t / _duration) : 1.f;
    // Halfway through the phase c is 0.5, giving a background alpha of 0.25 and a banner scale of
    // 0.75.
    bg->color.w = 0.5f * c;
    banner->transform().SetLocalScale(engine::Vec3::one * (0.5f + 0.5f * c));
  }
  for (float t = 0; t < _duration;) {
    co_await engine::NextFrame{};
    t += engine::Time::deltaTime();
    const float c = _duration > 0 ? engine::Clamp01(t / _duration) : 1.f;
    bg->color.w = 0.5f - 0.5f * c;
    banner->color.w = 0.5f - 0.5f * c;
  }
  banner->color.w = 1;
  Stop();
}

void ViewerDone::Stop() {
  if (_greateImage) _greateImage->SetEnabled(false);
  if (_bgImage) _bgImage->SetEnabled(false);
}

}  // namespace Assets::Core::UI
