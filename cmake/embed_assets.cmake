# Writes a C++ source that links every file of the built interface into the program with
# .incbin, plus a table from the file's path to its bytes and content type. A file's Brotli and
# gzip forms written beside it by the build (`name.br`, `name.gz`) are linked in as forms of that
# file, not as files of their own. The source is rewritten only when the list of files or one of
# their contents changed.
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

# Vite's hashed names end in "-" and eight characters of the hash, under assets/.
set(hash_char "[A-Za-z0-9_-]")
set(hashed_name "^assets/.+-${hash_char}${hash_char}${hash_char}${hash_char}${hash_char}${hash_char}${hash_char}${hash_char}\\.[A-Za-z0-9]+$")

set(asm "")
set(table "")
set(decls "")
set(index 0)
# Appends one embedded file, named `symbol`, to the assembly and the declarations.
macro(embed_file path symbol)
  file(SHA256 "${path}" digest)
  string(APPEND asm "    \".global ${symbol}\\n.balign 16\\n${symbol}:\\n.incbin \\\"${path}\\\"\\n.global ${symbol}_end\\n${symbol}_end:\\n.byte 0\\n\"  // ${digest}\n")
  string(APPEND decls "extern \"C\" const char ${symbol}[];\nextern \"C\" const char ${symbol}_end[];\n")
endmacro()
foreach(f IN LISTS files)
  if(f MATCHES "^(.+)\\.(br|gz)$")
    list(FIND files "${CMAKE_MATCH_1}" plain)
    if(plain GREATER -1)
      continue()
    endif()
  endif()
  content_type("${f}" type)
  embed_file("${DIST}/${f}" tarn_asset_${index})
  set(forms "")
  foreach(form br gz)
    if(EXISTS "${DIST}/${f}.${form}")
      embed_file("${DIST}/${f}.${form}" tarn_asset_${index}_${form})
      string(APPEND forms ", tarn_asset_${index}_${form}, tarn_asset_${index}_${form}_end")
    else()
      string(APPEND forms ", nullptr, nullptr")
    endif()
  endforeach()
  if(f MATCHES "${hashed_name}")
    set(immutable true)
  else()
    set(immutable false)
  endif()
  string(APPEND table "  {\"${f}\", tarn_asset_${index}, tarn_asset_${index}_end${forms}, \"${type}\", ${immutable}},\n")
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
  const char* br_begin;
  const char* br_end;
  const char* gz_begin;
  const char* gz_end;
  const char* type;
  bool immutable;
};
const Entry kEntries[] = {
${table}};

std::string_view bytes(const char* begin, const char* end) {
  if (!begin) return {};
  return std::string_view(begin, static_cast<std::size_t>(end - begin));
}
}  // namespace

std::optional<UiAsset> find_ui_asset(std::string_view path) {
  for (const auto& e : kEntries)
    if (path == e.path)
      return UiAsset{bytes(e.begin, e.end), e.type, bytes(e.br_begin, e.br_end), bytes(e.gz_begin, e.gz_end), e.immutable};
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
