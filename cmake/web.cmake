# SPDX-License-Identifier: GPL-2.0-or-later
# The WebAssembly build (emcmake cmake -DLOAN_FONTGEN=...): the planner for the
# page (loan.js + loan.wasm beside web/index.html) and loan-schedule.js for node.
# The layers are compiled from the same sources as natively, without what only a
# Linux host has: SDL (the web backend stands in), libpng (no shots), cairo (the
# plain PDF writer stands in) and the printer ports (prints become downloads).
# No emscripten port is used.
if(NOT LOAN_FONTGEN)
  message(FATAL_ERROR "LOAN_FONTGEN: the native loan_fontgen that makes the font table")
endif()

set(web_src ${PROJECT_SOURCE_DIR}/src)
# Exceptions end the program (ProgramExit), so they are caught in wasm too.
set(web_common_flags -fexceptions)
add_compile_options(${web_common_flags} -include ${web_src}/platform/web_compat.h)
add_link_options(${web_common_flags})
include_directories(${web_src} ${PROJECT_BINARY_DIR}/generated)

# The sources of a layer folder, without the native-only ones.
function(web_sources out folder)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${web_src}/${folder}/*.cpp)
  set(kept "")
  foreach(f ${found})
    get_filename_component(name ${f} NAME)
    if(name MATCHES "^(sdl_.*|shot|pdf_writer)\\.cpp$")
      continue()
    endif()
    list(APPEND kept ${f})
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

set(font_table ${PROJECT_BINARY_DIR}/generated/font_table_data.cpp)
add_custom_command(
  OUTPUT ${font_table}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated
  COMMAND ${LOAN_FONTGEN} ${LOAN_UNIFONT_HEX} ${font_table}
  DEPENDS ${LOAN_FONTGEN} ${LOAN_UNIFONT_HEX}
  COMMENT "Generating the font table from ${LOAN_UNIFONT_HEX}"
  VERBATIM)

web_sources(platform_sources platform)
# The web backend is the program's alone; loan-schedule.js needs none.
list(FILTER platform_sources EXCLUDE REGEX "/web_backend\\.cpp$")
add_library(web_platform STATIC ${platform_sources} ${font_table})
foreach(layer plan engine session optimise cli display ui printer screens)
  web_sources(${layer}_sources ${layer})
  add_library(web_${layer} STATIC ${${layer}_sources})
endforeach()
# As natively: power()'s fused steps are written out, no others.
set_source_files_properties(${web_src}/engine/power.cpp PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
target_link_libraries(web_plan PUBLIC web_platform)
target_link_libraries(web_engine PUBLIC web_plan)
target_link_libraries(web_session PUBLIC web_engine)
target_link_libraries(web_optimise PUBLIC web_session)
target_link_libraries(web_cli PUBLIC web_optimise web_session)
# loan-schedule.js carries the shipped tax credit and lenders' tables, the rate history and the band's model in
# its code: under node (NODERAWFS, real files only) there is no folder beside the program to hold them.
include(${PROJECT_SOURCE_DIR}/cmake/embed_bytes.cmake)
embed_bytes(${PROJECT_SOURCE_DIR}/data/tax_credit.csv ${PROJECT_BINARY_DIR}/generated/tax_credit_csv.h kTaxCreditCsv)
embed_bytes(${PROJECT_SOURCE_DIR}/data/lenders.csv ${PROJECT_BINARY_DIR}/generated/lenders_csv.h kLendersCsv)
# And those of the rate scenarios and the band: the rate history and the band's model.
embed_bytes(${PROJECT_SOURCE_DIR}/data/rate_history.csv ${PROJECT_BINARY_DIR}/generated/rate_history_csv.h
            kRateHistoryCsv)
embed_bytes(${PROJECT_SOURCE_DIR}/data/band_model.csv ${PROJECT_BINARY_DIR}/generated/band_model_csv.h kBandModelCsv)
target_compile_definitions(web_cli PRIVATE LOAN_BUILT_IN_TABLES)
target_link_libraries(web_display PUBLIC web_plan)
target_link_libraries(web_ui PUBLIC web_display)
target_link_libraries(web_printer PUBLIC web_ui)
# The extended mode's optimiser screen reads its query as loan-schedule --optimise does.
target_link_libraries(web_screens PUBLIC web_printer web_cli web_optimise web_session web_engine)

include(${PROJECT_SOURCE_DIR}/cmake/version.cmake)

# The planner for the page: the key waits sleep in the browser (ASYNCIFY), the
# folder is IndexedDB file by file (web_folder.js), the page calls the exported functions.
set(folder_pre_js ${web_src}/platform/web_folder.js)
add_executable(loan ${web_src}/app/web_main.cpp ${web_src}/platform/web_backend.cpp)
target_link_libraries(loan PRIVATE web_screens loan_version)
set_target_properties(loan PROPERTIES LINK_DEPENDS ${folder_pre_js})
target_link_options(loan PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=262144 -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=1048576
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 --pre-js ${folder_pre_js}
  # The tax credit's cap table, where the program looks for it beside itself (../share/loan).
  "--embed-file=${PROJECT_SOURCE_DIR}/data/tax_credit.csv@/share/loan/tax_credit.csv"
  # The lenders' table, whose rows the optimiser's screen lists (the search reads loan-schedule's own copy).
  "--embed-file=${PROJECT_SOURCE_DIR}/data/lenders.csv@/share/loan/lenders.csv"
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_loan_upload_refusal','_loan_idle','_loan_files_changed',
    '_loan_key','_loan_text','_loan_click','_loan_screen_cells',
    '_loan_plan_changed','_loan_leave']"
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','UTF8ToString','stringToUTF8','lengthBytesUTF8']")
set_target_properties(loan PROPERTIES SUFFIX ".js")

# loan-schedule for node: real files (NODERAWFS), the wasm inside the .js (this
# emscripten's loader cannot fetch a .wasm by path under node 20), a closed pipe ending it as
# SIGPIPE ends the native tool (loan_schedule_pipe.js).
set(schedule_pre_js ${web_src}/app/loan_schedule_pipe.js)
add_executable(loan-schedule ${web_src}/app/loan_schedule.cpp)
target_link_libraries(loan-schedule PRIVATE web_cli loan_version)
target_link_options(loan-schedule PRIVATE
  -sNODERAWFS=1 -sSINGLE_FILE=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
  --pre-js ${schedule_pre_js})
set_target_properties(loan-schedule PROPERTIES SUFFIX ".js" LINK_DEPENDS ${schedule_pre_js})

# The page: index.html, its modules and style, beside loan.js and loan.wasm.
file(GLOB web_page CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*)
set(page_outputs "")
foreach(f ${web_page})
  get_filename_component(name ${f} NAME)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${f} ${PROJECT_BINARY_DIR}/${name} DEPENDS ${f} VERBATIM)
  list(APPEND page_outputs ${PROJECT_BINARY_DIR}/${name})
endforeach()
# The program's icon is the page's.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/favicon.svg
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/loan.svg ${PROJECT_BINARY_DIR}/favicon.svg
  DEPENDS ${PROJECT_SOURCE_DIR}/data/loan.svg VERBATIM)
list(APPEND page_outputs ${PROJECT_BINARY_DIR}/favicon.svg)
add_custom_target(web_page ALL DEPENDS ${page_outputs})
