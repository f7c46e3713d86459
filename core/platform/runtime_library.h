#pragma once

#include <string>

namespace tarn::platform {

// A shared library opened on its first use instead of when the program starts, so that a
// process whose commands never need it (most `tarn call` runs) never pays for loading it and
// its dependencies. The library stays loaded until the process ends.
class RuntimeLibrary {
 public:
  // `file_name` is the library's soname, found the way the dynamic loader finds any library.
  explicit RuntimeLibrary(const char* file_name);

  // Why the library or one of the functions asked for could not be found; empty when all were.
  const std::string& failure() const { return failure_; }

  // Sets `function` to the library's function `name`; a missing one is recorded in failure().
  template <typename Function>
  void bind(Function& function, const char* name) {
    function = reinterpret_cast<Function>(symbol(name));
  }

 private:
  void* symbol(const char* name);

  std::string file_name_;
  void* handle_ = nullptr;
  std::string failure_;
};

}  // namespace tarn::platform
