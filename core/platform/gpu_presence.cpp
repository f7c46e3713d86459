/*
 * Reads the folder's entries with readdir and stops at the first name starting with "renderD"; a
 * folder that cannot be opened counts as no device.
 */
#include "platform/gpu_presence.h"

#include <dirent.h>

#include <cstring>

namespace tarn::platform {

bool has_gpu_render_node(const std::string& dri_folder) {
  DIR* folder = opendir(dri_folder.c_str());
  if (!folder) return false;
  bool found = false;
  while (const dirent* entry = readdir(folder)) {
    if (std::strncmp(entry->d_name, "renderD", 7) == 0) {
      found = true;
      break;
    }
  }
  closedir(folder);
  return found;
}

}  // namespace tarn::platform
