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

// Direct-mapped on the type_info's address; a type that lands on a taken slot is cast the slow way
// (still right, only not kept).
struct Cache {
  static constexpr size_t kSlots = 64;
  const std::type_info* type[kSlots] = {};
  ptrdiff_t offset[kSlots] = {};
};

inline size_t SlotOf(const std::type_info* t) {
  const auto a = reinterpret_cast<uintptr_t>(t);
  return static_cast<size_t>((a >> 4) ^ (a >> 10)) % Cache::kSlots;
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
    // One cache per target type and thread: tests may run engines on several threads.
    thread_local cast_detail::Cache cache;
    const std::type_info* type = &typeid(*p);
    const size_t slot = cast_detail::SlotOf(type);
    const char* bytes = reinterpret_cast<const char*>(p);
    if (cache.type[slot] == type) {
      const ptrdiff_t off = cache.offset[slot];
      return off == cast_detail::kNotA ? nullptr : reinterpret_cast<T*>(const_cast<char*>(bytes + off));
    }
    T* cast = dynamic_cast<T*>(p);
    if (!cache.type[slot]) {
      cache.type[slot] = type;
      cache.offset[slot] = cast ? reinterpret_cast<const char*>(cast) - bytes : cast_detail::kNotA;
    }
    return cast;
  }
}

}  // namespace engine
