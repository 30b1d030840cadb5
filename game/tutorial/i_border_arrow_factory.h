#pragma once
// Makes the screen-border arrows the tutorial steps point with.
#include "game/infrastructure/services/all_services.h"

namespace BorderArrows {

class BorderArrow;

class IBorderArrowFactory : public Assets::Core::Infrastructure::Services::IService {
 public:
  // A new arrow under the shared container; the caller sets its Target at once and destroys the
  // arrow's object when done. nullptr when a template is missing.
  virtual BorderArrow* CreateArrow() = 0;
};

}  // namespace BorderArrows
