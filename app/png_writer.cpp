/*
 * Writes tightly packed 8-bit RGB rows, top row first, as a PNG; error is touched only on failure.
 */
#include <stb_image_write.h>

#include <string>
#include <vector>

#include "app/renderer.h"

namespace app {

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, std::string* error) {
  if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace app
