#pragma once
// The one formatter of numbers on screen: 1500 reads 1.5k.
#include <string>

namespace Internal::Utils {

class AbbrevationUtility {
 public:
  static std::string AbbreviateNumber(float number);
};

}  // namespace Internal::Utils
