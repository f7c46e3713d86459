#pragma once

#include <string>
#include <vector>

namespace tarn::platform {

// Replaces this process with the program `file_name` from the folder this program's own file
// is in (links resolved), keeping the process id, the environment and the open files. `args`
// follow `shown_name`, which becomes the new program's argv[0]. Returns only when the program
// could not be started, with the system's reason.
std::string become_companion_program(const std::string& file_name, const std::string& shown_name,
                                     const std::vector<std::string>& args);

}  // namespace tarn::platform
