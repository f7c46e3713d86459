# Writes a C++ source that links every file of the built interface into the program with
# .incbin, plus a table from the file's path to its bytes and content type. The source is
# rewritten only when the list of files or one of their contents changed.
if(NOT EXISTS "${DIST}/index.html")
  message(FATAL_ERROR "The interface is not built: ${DIST}/index.html is missing (run `make build`).")
endif()
file(GLOB_RECURSE files RELATIVE "${DIST}" "${DIST}/*")
list(SORT files)

set(type_.html "text/html; charset=utf-8")
set(type_.js "text/javascript; charset=utf-8")
set(type_.mjs "text/javascript; charset=utf-8")
set(type_.css "text/css; charset=utf-8")
set(type_.json "application/json")
set(type_.map "application/json")
set(type_.svg "image/svg+xml")
set(type_.png "image/png")
set(type_.jpg "image/jpeg")
set(type_.jpeg "image/jpeg")
set(type_.gif "image/gif")
set(type_.webp "image/webp")
set(type_.ico "image/x-icon")
set(type_.woff "font/woff")
set(type_.woff2 "font/woff2")
set(type_.ttf "font/ttf")
set(type_.wasm "application/wasm")
set(type_.txt "text/plain; charset=utf-8")

function(content_type name out)
  get_filename_component(ext "${name}" LAST_EXT)
  string(TOLOWER "${ext}" ext)
  if(DEFINED type_${ext})
    set(${out} "${type_${ext}}" PARENT_SCOPE)
  else()
    set(${out} "application/octet-stream" PARENT_SCOPE)
  endif()
endfunction()

set(asm "")
set(table "")
set(index 0)
foreach(f IN LISTS files)
  file(SHA256 "${DIST}/${f}" digest)
  content_type("${f}" type)
  string(APPEND asm "    \".global tarn_asset_${index}\\n.balign 16\\ntarn_asset_${index}:\\n.incbin \\\"${DIST}/${f}\\\"\\n.global tarn_asset_${index}_end\\ntarn_asset_${index}_end:\\n.byte 0\\n\"  // ${digest}\n")
  string(APPEND table "  {\"${f}\", tarn_asset_${index}, tarn_asset_${index}_end, \"${type}\"},\n")
  string(APPEND decls "extern \"C\" const char tarn_asset_${index}[];\nextern \"C\" const char tarn_asset_${index}_end[];\n")
  math(EXPR index "${index} + 1")
endforeach()

set(content "// Generated from the built interface; do not edit.
#include \"faces/ui_assets.h\"

#include <algorithm>

__asm__(\".section .rodata\\n\"
${asm}    \".previous\\n\");

${decls}
namespace tarn {
namespace {
struct Entry {
  const char* path;
  const char* begin;
  const char* end;
  const char* type;
};
const Entry kEntries[] = {
${table}};
}  // namespace

std::optional<UiAsset> find_ui_asset(std::string_view path) {
  for (const auto& e : kEntries)
    if (path == e.path) return UiAsset{std::string_view(e.begin, static_cast<std::size_t>(e.end - e.begin)), e.type};
  return std::nullopt;
}

}  // namespace tarn
")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${content}")
