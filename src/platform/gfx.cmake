# Surface rasteriser, fonts, text encoding, screen text reader and console; the font table is generated.
set(LOAN_FONT_TABLE ${CMAKE_CURRENT_BINARY_DIR}/generated/font_table_data.cpp)
add_custom_command(
  OUTPUT ${LOAN_FONT_TABLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
  COMMAND loan_fontgen ${LOAN_UNIFONT_HEX} ${LOAN_FONT_TABLE}
  DEPENDS loan_fontgen ${LOAN_UNIFONT_HEX}
  COMMENT "Generating the font table from ${LOAN_UNIFONT_HEX}"
  VERBATIM)
list(APPEND PLATFORM_GFX_SOURCES
  graphics.cpp
  font.cpp
  encoding.cpp
  screen_text.cpp
  console.cpp
  ${LOAN_FONT_TABLE})
