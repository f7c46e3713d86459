// libFuzzer target for the repository path rule: whatever the text, an accepted path is the
// root or lies below it, and a refusal is one of the rule's two sentences.
// Build: cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ && cmake --build build/fuzz --target path_rule_fuzz
// Run:   build/fuzz/path_rule_fuzz -max_total_time=60
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "files/repo_path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string root = "/srv/repo";
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto r = tarn::files::resolve_path_in_repo(root, input);
  if (!r.ok()) {
    if (r.error() != tarn::files::kEnterName && r.error() != tarn::files::kStayInside) std::abort();
    return 0;
  }
  const std::string& out = r.value();
  if (out.find('\0') != std::string::npos) std::abort();
  if (out != root && !out.starts_with(root + "/")) std::abort();
  const auto relative = std::filesystem::path(out).lexically_normal().lexically_relative(root);
  if (relative.empty() || *relative.begin() == "..") std::abort();
  return 0;
}
