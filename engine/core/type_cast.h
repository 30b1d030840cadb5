#pragma once
// dynamic_cast with the answer kept per (dynamic type, target type). The C++ runtime's cast walks the
// class graph and compares type names as strings, and the scene searches, UI walks and handler lookups
// ask it about the same few dozen component types over and over. For one most-derived type the offset
// to a base (or the absence of one) never changes, so it is worked out once and reused.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace engine {

namespace cast_detail {

inline constexpr ptrdiff_t kNotA = PTRDIFF_MIN;

// Open addressing on the type_info's address, a few probes deep; a type that finds no room is cast the
// slow way (still right, only not kept). A scene holds a few hundred component types at most.
struct Cache {
  static constexpr size_t kSlots = 512;
  static constexpr size_t kProbes = 8;
  const std::type_info* type[kSlots] = {};
  ptrdiff_t offset[kSlots] = {};
};

inline size_t SlotOf(const std::type_info* t) {
  const auto a = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(t));
  return static_cast<size_t>((a * 0x9E3779B97F4A7C15ull) >> 55);  // the top 9 bits: 512 slots
}

}  // namespace cast_detail

// Same answer as dynamic_cast<T*>(p) for a polymorphic p, nullptr included.
template <class T, class From>
T* TypeCast(From* p) {
  static_assert(std::is_polymorphic_v<From>);
  using Target = std::remove_cv_t<T>;
  if (!p) return nullptr;
  if constexpr (std::is_base_of_v<Target, std::remove_cv_t<From>>) {
    return p;
  } else {
    // One cache per target type. Components live on the game thread only, as does every cast of them.
    static cast_detail::Cache cache;
    const std::type_info* type = &typeid(*p);
    const char* bytes = reinterpret_cast<const char*>(p);
    size_t slot = cast_detail::SlotOf(type);
    bool room = false;
    for (size_t probe = 0; probe < cast_detail::Cache::kProbes; ++probe, slot = (slot + 1) % cast_detail::Cache::kSlots) {
      if (cache.type[slot] == type) {
        const ptrdiff_t off = cache.offset[slot];
        return off == cast_detail::kNotA ? nullptr : reinterpret_cast<T*>(const_cast<char*>(bytes + off));
      }
      if (!cache.type[slot]) {
        room = true;
        break;
      }
    }
    T* cast = dynamic_cast<T*>(p);
    if (room) {
      cache.type[slot] = type;
      cache.offset[slot] = cast ? reinterpret_cast<const char*>(cast) - bytes : cast_detail::kNotA;
    }
    return cast;
  }
}

}  // namespace engine
