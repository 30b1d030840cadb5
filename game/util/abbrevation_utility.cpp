#include "game/util/abbrevation_utility.h"

#include <charconv>
#include <cmath>
#include <map>

namespace Internal::Utils {

namespace {
const std::map<long long, const char*>& Abbrevations() {
  static const std::map<long long, const char*> m{{1000, "k"}, {1000000, "m"}, {1000000000, "b"}};
  return m;
}

// Shortest text that reads back as the same float, without an exponent for ordinary magnitudes.
std::string Shortest(float v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// "0.0": exactly one decimal, halves rounded away from zero, on the decimal digits a reader sees
// (1.25 -> 1.3), not on the binary value's tail.
std::string OneDecimal(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string s(buf, r.ptr);
  bool negative = !s.empty() && s[0] == '-';
  if (negative) s.erase(0, 1);
  size_t dot = s.find('.');
  std::string whole = dot == std::string::npos ? s : s.substr(0, dot);
  std::string frac = dot == std::string::npos ? "" : s.substr(dot + 1);
  int first = frac.empty() ? 0 : frac[0] - '0';
  bool roundUp = frac.size() > 1 && frac[1] >= '5';
  if (roundUp) {
    ++first;
    if (first == 10) {
      first = 0;
      // Carry into the whole part.
      int i = static_cast<int>(whole.size()) - 1;
      while (i >= 0 && whole[i] == '9') whole[i--] = '0';
      if (i < 0)
        whole.insert(whole.begin(), '1');
      else
        ++whole[i];
    }
  }
  std::string out = whole + "." + static_cast<char>('0' + first);
  if (negative && out != "0.0") out.insert(out.begin(), '-');
  return out;
}
}  // namespace

std::string AbbrevationUtility::AbbreviateNumber(float number) {
  float a = std::fabs(number);
  const auto& m = Abbrevations();
  for (auto it = m.rbegin(); it != m.rend(); ++it) {
    if (a >= static_cast<float>(it->first)) return OneDecimal(number / static_cast<float>(it->first)) + it->second;
  }
  if (std::isnan(number)) return "NaN";
  return Shortest(number);
}

}  // namespace Internal::Utils
