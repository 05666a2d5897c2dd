# SPDX-License-Identifier: GPL-2.0-or-later
# Writes a file's bytes as a C++ array: embed_bytes(INPUT OUTPUT NAME) makes OUTPUT a header
# defining `inline constexpr unsigned char NAME[]`. Read at configure time; the input is a
# configure dependency, so a changed file regenerates the header.
function(embed_bytes input output name)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${input})
  file(READ ${input} hex HEX)
  get_filename_component(file_name ${input} NAME)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  file(CONFIGURE OUTPUT ${output}
       CONTENT "// Generated from ${file_name} by cmake/embed_bytes.cmake: do not edit.\n#pragma once\ninline constexpr unsigned char ${name}[] = {\n  ${bytes}\n};\n")
endfunction()
