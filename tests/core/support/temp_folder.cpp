/*
 * Creates a uniquely named folder under TARN_TEST_TMP or /var/tmp with mkdtemp and removes it,
 * with everything in it, when the object goes. write_file and read_file read and write whole files
 * in binary mode.
 */
#include "support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tarn::test {

TempFolder::TempFolder(const std::string& label) {
  const char* base = std::getenv("TARN_TEST_TMP");
  std::string root = base ? base : "/var/tmp";
  const std::string templ = root + "/tarn-" + label + "-XXXXXX";
  std::vector<char> pattern(templ.begin(), templ.end());
  pattern.push_back('\0');
  // mkdtemp replaces the trailing XXXXXX in place, so the template is first copied into a
  // writable, null-terminated buffer.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed under " + root);
  path_ = pattern.data();
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Make read-only leftovers removable (Git's objects, tests of unreadable entries).
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  // Errors go into ec rather than being thrown, because an exception leaving a destructor would
  // end the program.
  std::filesystem::remove_all(path_, ec);
}

void write_file(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace tarn::test
