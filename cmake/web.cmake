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
# Exceptions end the program (ProgramExit), so they are caught in wasm too: in the page as
# ASYNCIFY needs them (-fexceptions: a call that may throw goes out through JavaScript), in
# loan-schedule.js and the planner page's engine by wasm's own exception handling
# (-fwasm-exceptions), as those round trips cost a fifth of a band's time. The layers both
# link are built once for each.
set(web_page_eh -fexceptions)
set(web_node_eh -fwasm-exceptions)
add_compile_options(-include ${web_src}/platform/web_compat.h)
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
add_library(web_node_platform STATIC ${platform_sources} ${font_table})
foreach(layer plan engine session optimise cli display ui printer screens)
  web_sources(${layer}_sources ${layer})
  add_library(web_${layer} STATIC ${${layer}_sources})
endforeach()
# loan-schedule.js's own build of its layers (web_node_*).
foreach(layer plan engine session optimise cli)
  add_library(web_node_${layer} STATIC ${${layer}_sources})
endforeach()
foreach(layer platform plan engine session optimise cli display ui printer screens)
  target_compile_options(web_${layer} PRIVATE ${web_page_eh})
endforeach()
foreach(layer platform plan engine session optimise cli)
  target_compile_options(web_node_${layer} PRIVATE ${web_node_eh})
endforeach()
# As natively: power()'s fused steps are written out, no others.
set_source_files_properties(${web_src}/engine/power.cpp PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
foreach(set web web_node)
  target_link_libraries(${set}_plan PUBLIC ${set}_platform)
  target_link_libraries(${set}_engine PUBLIC ${set}_plan)
  target_link_libraries(${set}_session PUBLIC ${set}_engine)
  target_link_libraries(${set}_optimise PUBLIC ${set}_session)
  target_link_libraries(${set}_cli PUBLIC ${set}_optimise ${set}_session)
endforeach()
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
target_compile_definitions(web_node_cli PRIVATE LOAN_BUILT_IN_TABLES)
target_link_libraries(web_display PUBLIC web_plan)
target_link_libraries(web_ui PUBLIC web_display)
target_link_libraries(web_printer PUBLIC web_ui)
# The extended mode's optimiser screen makes its query as loan-schedule --optimise does.
target_link_libraries(web_screens PUBLIC web_printer web_optimise web_session web_engine)

include(${PROJECT_SOURCE_DIR}/cmake/version.cmake)

# The planner for the page: the key waits sleep in the browser (ASYNCIFY), the
# folder is IndexedDB file by file (web_folder.js), the page calls the exported functions.
set(folder_pre_js ${web_src}/platform/web_folder.js)
add_executable(loan ${web_src}/app/web_main.cpp ${web_src}/platform/web_backend.cpp)
target_link_libraries(loan PRIVATE web_screens loan_version)
target_compile_options(loan PRIVATE ${web_page_eh})
set_target_properties(loan PROPERTIES LINK_DEPENDS ${folder_pre_js})
target_link_options(loan PRIVATE ${web_page_eh}
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=262144 -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=1048576
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 --pre-js ${folder_pre_js}
  # The tax credit's cap table, where the program looks for it beside itself (../share/loan).
  "--embed-file=${PROJECT_SOURCE_DIR}/data/tax_credit.csv@/share/loan/tax_credit.csv"
  # The lenders' table, whose rows the optimiser's screen lists and its search reads.
  "--embed-file=${PROJECT_SOURCE_DIR}/data/lenders.csv@/share/loan/lenders.csv"
  # And the rate history and the band's model its search reads.
  "--embed-file=${PROJECT_SOURCE_DIR}/data/rate_history.csv@/share/loan/rate_history.csv"
  "--embed-file=${PROJECT_SOURCE_DIR}/data/band_model.csv@/share/loan/band_model.csv"
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_loan_upload_refusal','_loan_idle','_loan_files_changed',
    '_loan_key','_loan_text','_loan_click','_loan_screen_cells',
    '_loan_plan_changed','_loan_leave']"
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','UTF8ToString','stringToUTF8','lengthBytesUTF8']")
set_target_properties(loan PROPERTIES SUFFIX ".js")

# loan-schedule for node: real files (NODERAWFS), a closed pipe ending it as SIGPIPE ends the
# native tool (loan_schedule_pipe.js), plans and tables read with node's own calls
# (web_read.cpp). Its loan-schedule.wasm lies beside it, read and compiled at once as the .js
# starts: this emscripten's asynchronous loader fetches it by path, which node 20's fetch refuses,
# and inside the .js as base64 it cost every start a 1.4 MB script and its decoding.
set(schedule_pre_js ${web_src}/app/loan_schedule_pipe.js)
add_executable(loan-schedule ${web_src}/app/loan_schedule.cpp ${web_src}/app/web_stdout.cpp
               ${web_src}/app/web_read.cpp)
target_link_libraries(loan-schedule PRIVATE web_node_cli loan_version)
target_compile_options(loan-schedule PRIVATE ${web_node_eh})
target_link_options(loan-schedule PRIVATE ${web_node_eh}
  -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
  --pre-js ${schedule_pre_js})
set_target_properties(loan-schedule PROPERTIES SUFFIX ".js" LINK_DEPENDS ${schedule_pre_js})

# The planner page's engine: planner.js (an ES module factory, createPlanner) and planner.wasm,
# exporting loan_json(request): loan-schedule --json on a request (src/app/planner_entry.cpp).
# Only the tool's layers (cli, session, engine, plan and the platform's files), no display.
add_executable(planner ${web_src}/app/planner_entry.cpp)
# It needs no ASYNCIFY, so it takes the tool's layers with WebAssembly's own exceptions.
target_link_libraries(planner PRIVATE web_node_cli loan_version)
target_compile_options(planner PRIVATE ${web_node_eh})
target_link_options(planner PRIVATE ${web_node_eh}
  -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=createPlanner -sENVIRONMENT=web,worker
  -sALLOW_MEMORY_GROWTH=1 -sFILESYSTEM=1
  "-sEXPORTED_FUNCTIONS=['_loan_json']"
  "-sEXPORTED_RUNTIME_METHODS=['cwrap']")
set_target_properties(planner PROPERTIES SUFFIX ".js")
# Its loader, web/planner/engine.js, in build/web/planner/ (it finds the module in its parent).
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/planner/engine.js
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/planner/engine.js ${PROJECT_BINARY_DIR}/planner/engine.js
  DEPENDS ${PROJECT_SOURCE_DIR}/web/planner/engine.js VERBATIM)
add_custom_target(web_planner ALL DEPENDS ${PROJECT_BINARY_DIR}/planner/engine.js)

# The pages, flat in build/web beside loan.js, loan.wasm, planner.js and planner.wasm: the planner
# (web/planner/ but its engine.js, its index.html the folder's) and the 640x480 program (web/,
# classic.html). A name in both folders would be one file, so it is refused; the service worker is
# written below.
file(GLOB classic_page LIST_DIRECTORIES false CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*)
file(GLOB planner_page LIST_DIRECTORIES false CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/planner/*)
list(FILTER planner_page EXCLUDE REGEX "/(sw|engine)\\.js$")
set(page_outputs "")
set(page_names "")
foreach(f ${classic_page} ${planner_page})
  get_filename_component(name ${f} NAME)
  if(name IN_LIST page_names)
    message(FATAL_ERROR "web/${name} and web/planner/${name} would both be build/web/${name}")
  endif()
  list(APPEND page_names ${name})
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${f} ${PROJECT_BINARY_DIR}/${name} DEPENDS ${f} VERBATIM)
  list(APPEND page_outputs ${PROJECT_BINARY_DIR}/${name})
endforeach()
# The program's icon is the pages' (and the installed planner's, beside the SVG, as a PNG).
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/favicon.svg
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/loan.svg ${PROJECT_BINARY_DIR}/favicon.svg
  DEPENDS ${PROJECT_SOURCE_DIR}/data/loan.svg VERBATIM)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/icon-256.png
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/icons/256x256/loan.png ${PROJECT_BINARY_DIR}/icon-256.png
  DEPENDS ${PROJECT_SOURCE_DIR}/data/icons/256x256/loan.png VERBATIM)
# The lenders' rows the planner's form offers (their figures are the engine's, built in).
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/lenders.csv
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/lenders.csv ${PROJECT_BINARY_DIR}/lenders.csv
  DEPENDS ${PROJECT_SOURCE_DIR}/data/lenders.csv VERBATIM)
list(APPEND page_outputs ${PROJECT_BINARY_DIR}/favicon.svg ${PROJECT_BINARY_DIR}/icon-256.png ${PROJECT_BINARY_DIR}/lenders.csv)
add_custom_target(web_page ALL DEPENDS ${page_outputs})

# Offline: sw.js from web/planner/sw.js with the planner's files and a cache named by their
# contents, and pages.txt, every file of the pages (what `make install` takes from build/web).
set(offline_files ${planner_page})
list(TRANSFORM offline_files REPLACE "^.*/" "")
list(APPEND offline_files favicon.svg icon-256.png lenders.csv planner/engine.js planner.js planner.wasm)
set(offline_depends web_page web_planner planner)
set(pages_files ${page_names} favicon.svg icon-256.png lenders.csv loan.js loan.wasm sw.js planner-file.js
                planner/engine.js planner.js planner.wasm)
# Opened as a file: planner-file.js carries what the planner's page loads by script or fetch (the
# service worker's list less the page, its style and its images) for file.js.
set(file_files ${offline_files})
list(FILTER file_files INCLUDE REGEX "\\.(m?js|json|csv|wasm)$")
list(FILTER file_files EXCLUDE REGEX "^file\\.js$")
find_program(LOAN_WEB_NODE node REQUIRED)
add_custom_target(web_file ALL
  COMMAND ${LOAN_WEB_NODE} ${PROJECT_SOURCE_DIR}/scripts/web-file-bundle ${PROJECT_BINARY_DIR}
          ${PROJECT_BINARY_DIR}/planner-file.js ${file_files}
  COMMENT "Writing planner-file.js, the planner opened as a file" VERBATIM)
add_dependencies(web_file ${offline_depends})

list(JOIN offline_files " " offline_files)
list(JOIN pages_files " " pages_files)
add_custom_target(web_offline ALL
  COMMAND ${CMAKE_COMMAND} -DDIR=${PROJECT_BINARY_DIR} -DTEMPLATE=${PROJECT_SOURCE_DIR}/web/planner/sw.js
          "-DFILES=${offline_files}" "-DPAGES=${pages_files}" -DVERSION=${PROJECT_VERSION}
          -P ${PROJECT_SOURCE_DIR}/cmake/web_offline.cmake
  COMMENT "Writing the service worker's list and cache name" VERBATIM)
add_dependencies(web_offline ${offline_depends} loan)
