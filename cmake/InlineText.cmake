# cmake -DINPUT=FILE -DOUTPUT=HEADER -DNAME=kName -P InlineText.cmake
#
# Writes HEADER, which holds every byte of FILE as the std::string_view NAME in namespace
# quorbel: text in a language of its own (a page of HTML, CSS and JavaScript) stays in a file of
# that language, and the program carries it all the same. Bytes rather than a raw string literal,
# so that no text can end the literal early.
foreach(arg INPUT OUTPUT NAME)
  if(NOT DEFINED ${arg})
    message(FATAL_ERROR "InlineText.cmake needs -D${arg}=...")
  endif()
endforeach()
file(READ ${INPUT} hex HEX)
# Twelve bytes a line, each as '\xNN'.
string(LENGTH "${hex}" length)
set(bytes "")
foreach(start RANGE 0 ${length} 24)
  string(SUBSTRING "${hex}" ${start} 24 line)
  if(line STREQUAL "")
    break()
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," line "${line}")
  string(APPEND bytes "\n    ${line}")
endforeach()
get_filename_component(source ${INPUT} NAME)
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT [=[
// Made by cmake/InlineText.cmake from @source@; edit that file, not this one.
#pragma once

#include <string_view>

namespace quorbel {

inline constexpr char @NAME@Bytes[] = {@bytes@
};
inline constexpr std::string_view @NAME@(@NAME@Bytes, sizeof @NAME@Bytes);

}  // namespace quorbel
]=] @ONLY)
