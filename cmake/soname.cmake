# tarn_library_soname(<variable> <library name> <folders>): the file name the dynamic loader
# opens the library by (its SONAME), read from the library a link with -l<library name> would
# use. The core opens such libraries itself on first use instead of linking them.
function(tarn_library_soname out_var name folders)
  find_library(tarn_soname_file_${name} NAMES ${name} HINTS ${folders})
  if(NOT tarn_soname_file_${name})
    message(FATAL_ERROR "The library ${name} was not found.")
  endif()
  execute_process(COMMAND "${CMAKE_OBJDUMP}" -p "${tarn_soname_file_${name}}" OUTPUT_VARIABLE headers
                  RESULT_VARIABLE failed)
  if(failed OR NOT headers MATCHES "SONAME +([^\n ]+)")
    message(FATAL_ERROR "The soname of ${tarn_soname_file_${name}} could not be read with ${CMAKE_OBJDUMP}.")
  endif()
  set(${out_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
