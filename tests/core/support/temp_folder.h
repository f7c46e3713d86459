#pragma once

#include <string>

namespace tarn::test {

// A fresh folder on a disk-backed file system (the trash does not work on tmpfs), removed
// with everything in it when the object goes.
class TempFolder {
 public:
  explicit TempFolder(const std::string& label = "t");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;
};

// Writes a file, creating its parent folders.
void write_file(const std::string& path, const std::string& content);
std::string read_file(const std::string& path);

}  // namespace tarn::test
