#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarn {

// `tarn call <command> [json-object]`: one command, one JSON document on stdout.
int run_call_face(const std::vector<std::string>& args);

// `tarn serve [--port N] [folder]`: the interface and the bridge over HTTP on 127.0.0.1.
int run_serve_face(const std::vector<std::string>& args);

struct DesktopOptions {
  std::optional<std::string> start_folder;
  bool automation = false;  // allow WebKit's WebDriver to drive the window
};

// `tarn [folder]`: the desktop window.
int run_desktop_face(const DesktopOptions& options);

// The desktop window's options from `[--automation] [folder]`; nullopt for anything else.
std::optional<DesktopOptions> read_desktop_options(const std::vector<std::string>& args);
// The options again as arguments that read_desktop_options reads back, the folder absolute.
std::vector<std::string> desktop_arguments(const DesktopOptions& options);

// The command line's usage, on standard error.
void print_usage();

// The folder given on the command line, made absolute.
std::string absolute_folder(const std::string& folder);

}  // namespace tarn
