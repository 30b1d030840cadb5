// Fuzz target: one data asset (FUZZ_ASSET, e.g. "Yard/Loot"). The shipped assets are copied to a
// scratch root once; each input replaces the one file and every asset is loaded again through the
// registered loaders. A bad file may only ever be a DataError naming it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "content/content.h"
#include "content/game_host.h"
#include "engine/data/data_assets.h"

namespace {

namespace fs = std::filesystem;

const std::string& Root() {
  static const std::string root = [] {
    std::string tmpl = (fs::temp_directory_path() / "fuzz-assets-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    fs::copy(content::DefaultAssetDir(), tmpl, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    engine::DataAssets::SetRoot(tmpl);
    return tmpl;
  }();
  static const bool cleanup = [] {
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(Root(), ec);
    });
    return true;
  }();
  (void)cleanup;
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = Root() + "/" + FUZZ_ASSET + ".json";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  engine::DataAssets::ClearCache();
  try {
    content::LoadDataAssets();
  } catch (const engine::DataError& e) {
    if (std::string(e.what()).find(FUZZ_ASSET) == std::string::npos) std::abort();  // must name the file
  }
  return 0;
}
