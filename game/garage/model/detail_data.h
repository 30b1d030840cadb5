#pragma once
// One catalogue detail: what it is, its icon and the template its model is built from. Read from
// the data assets; only the stock count may change at run time.
#include <cstdint>
#include <string>

namespace Assets::Core::Cars {

// The car model's own kinds of detail (not the item property's).
enum class DetailType : int32_t {
  Spoiler = 0,
  Wheel = 1,
  Door = 2,
  Hood = 3,
};

struct DetailData {
  int _id = 0;
  std::string _sprite;    // a built-in sprite name
  std::string _template;  // resource path of the model template carrying the detail component
  DetailType _type = DetailType::Wheel;
  // Stock; assets are shared read-only, so only this count is writable through them.
  mutable int _countAvailable = 0;

  int ID() const { return _id; }
  const std::string& Sprite() const { return _sprite; }
  const std::string& Template() const { return _template; }
  DetailType Type() const { return _type; }
  int CountAvailable() const { return _countAvailable; }
  void SetCountAvailable(int count) const { _countAvailable = count; }
};

}  // namespace Assets::Core::Cars
