/*
 * Ties a button, a comment text and a background image to one saveable variable that holds a
 * level. A click is only passed on as an event carrying this control; the price is offered through
 * HasCost and Cost, but no money is taken here. Changes of the variable come back through its
 * event to Refresh, which updates button and comment.
 */
#include "game/machines/player_stat_ui_control.h"

#include <algorithm>

#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "game/persistence/saveable_variable.h"

namespace IdleByTovrin::GameLogic {

void PlayerStatUiControl::Awake() {
  if (engine::Button* b = _button.get()) _click = b->onClick.Connect([this] { OnButtonClickEvent.Raise(this); });
  if (SaveableVariable* v = _variable.get()) {
    // The variable's own Start may come after ours; its level must be loaded before the first refresh.
    v->Initialize();
    _valueChanged = v->ValueChangedEvent.Connect([this](int) { Refresh(); });
  }
  Refresh();
}

void PlayerStatUiControl::OnDestroy() {
  _click.Reset();
  _valueChanged.Reset();
}

void PlayerStatUiControl::Upgrade() {
  // Does not refresh the display itself; that is left to the variable's change event.
  if (SaveableVariable* v = _variable.get()) v->SetValue(v->Value() + 1);
}

void PlayerStatUiControl::SetSelect() {
  if (engine::Image* bg = _bgImage.get()) bg->sprite = _spriteSelect;
}

void PlayerStatUiControl::SetUnselect() {
  if (engine::Image* bg = _bgImage.get()) bg->sprite = _spriteUnselect;
}

bool PlayerStatUiControl::HasCost() const {
  const SaveableVariable* v = _variable.get();
  // Prices are indexed by the current value: a list of three covers values 0 to 2.
  return v && v->Value() < static_cast<int>(_costValues.size());
}

// 0 also stands for "no price", so ask HasCost to tell that from a free level.
int PlayerStatUiControl::Cost() const { return HasCost() ? _costValues[_variable->Value()] : 0; }

bool PlayerStatUiControl::IsMaxLevel() const {
  const SaveableVariable* v = _variable.get();
  // A missing variable counts as the top level, as there is nothing left to raise.
  return !v || v->Value() == v->MaxValue();
}

void PlayerStatUiControl::Refresh() {
  const SaveableVariable* v = _variable.get();
  if (!v) return;
  if (engine::Button* b = _button.get()) b->interactable = v->Value() != v->MaxValue();
  engine::Text* comment = _commentTextField.get();
  if (comment && !_commentByVariableLevel.empty()) {
    // A list shorter than the levels keeps showing its last comment.
    const size_t i = std::min(static_cast<size_t>(v->Value()), _commentByVariableLevel.size() - 1);
    comment->text = _commentByVariableLevel[i];
  }
}

}  // namespace IdleByTovrin::GameLogic
