/*
 * Opens a library with dlopen, resolving all its symbols at once and keeping them private, and
 * records only the first failure, so failure() names the earliest missing piece.
 */
#include "platform/runtime_library.h"

#include <dlfcn.h>

namespace tarn::platform {

RuntimeLibrary::RuntimeLibrary(const char* file_name) : file_name_(file_name) {
  handle_ = ::dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = ::dlerror();
    failure_ = why ? why : file_name_ + " could not be loaded";
  }
}

void* RuntimeLibrary::symbol(const char* name) {
  if (!handle_) return nullptr;
  void* found = ::dlsym(handle_, name);
  if (!found && failure_.empty()) failure_ = file_name_ + " has no function " + name;
  return found;
}

}  // namespace tarn::platform
