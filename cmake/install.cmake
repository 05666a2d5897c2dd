# SPDX-License-Identifier: GPL-2.0-or-later
# Install rules (GNU directories) and the Debian package (CPack DEB, dependencies from dpkg-shlibdeps).
#
#   bin/                                      loan, loan-schedule, loan-print
#   share/applications/loan.desktop           the menu entry (opens .LON files too)
#   share/mime/packages/loan.xml              the MIME type of .LON plan files
#   share/icons/hicolor/scalable/apps/        loan.svg
#   share/icons/hicolor/NxN/apps/             loan.png, N = 16 22 24 32 48 64 128 256
#   share/man/man1/                           loan.1.gz, loan-schedule.1.gz, loan-print.1.gz
#   share/doc/loan/                           README.md, behaviour.md, lenders.md, rate_history.md, band_model.md,
#                                             band_model.png, plan-json.md and plan.schema.json (the JSON plan and
#                                             --json), copyright, changelog.Debian.gz
#   share/lintian/overrides/loan              the one lintian warning that does not apply
#   share/loan/web/                           the pages, when `make web` has built them (build/web, as its
#                                             pages.txt lists them): index.html the planner, classic.html
#                                             the 640 x 480 program
#   share/applications/loan-planner.desktop   with the pages: the menu entry opening the planner page
#   share/loan/                               tax_credit.csv (the tax credit's caps), lenders.csv (the lenders'
#                                             products), rate_history.csv (the base and policy rates since
#                                             1976) and band_model.csv (the band's model of the base rate),
#                                             found from bin/../share/loan
#
# Nothing installed refers to the build or source tree: the font table and the window icon are
# compiled in, the rate table and plan files are looked for in the current directory, the tax
# credit and lender tables, the rate history and the band model beside the program.
set(CMAKE_INSTALL_DOCDIR "share/doc/loan" CACHE PATH "Documentation directory (README, behaviour notes)")
include(GNUInstallDirs)
# Directories made by the install are 0755 whatever the umask (the files' modes are set by
# install() itself); CMake makes them with mkdir, which the umask trims, so the last install
# rule opens them again (below).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS loan loan-schedule loan-print RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages: the version added to the footer's source field ("loan" becomes "loan 1.2.3",
# so that the pages in docs/man read cleanly by themselves), then compressed as Debian
# installs them.
find_program(LOAN_GZIP gzip REQUIRED)
set(LOAN_MAN_PAGES loan loan-schedule loan-print)
set(LOAN_MAN_FILES)
foreach(page IN LISTS LOAN_MAN_PAGES)
  set(source ${PROJECT_SOURCE_DIR}/docs/man/${page}.1)
  set(page_out ${PROJECT_BINARY_DIR}/man/${page}.1)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(REPLACE "\"loan\" \"User Commands\"" "\"loan ${PROJECT_VERSION}\" \"User Commands\"" text "${text}")
  file(CONFIGURE OUTPUT ${page_out} CONTENT "${text}" @ONLY)
  add_custom_command(OUTPUT ${page_out}.gz
    COMMAND ${LOAN_GZIP} -9 -n -c ${page_out} > ${page_out}.gz
    DEPENDS ${page_out}
    COMMENT "Compressing the manual page ${page}.1")
  list(APPEND LOAN_MAN_FILES ${page_out}.gz)
endforeach()
add_custom_target(manpages ALL DEPENDS ${LOAN_MAN_FILES})
install(FILES ${LOAN_MAN_FILES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian changelog: its newest entry must be this version and package release.
set(LOAN_DEB_RELEASE 1)
set(changelog ${PROJECT_SOURCE_DIR}/data/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^loan \\(${PROJECT_VERSION}-${LOAN_DEB_RELEASE}\\) ")
  message(FATAL_ERROR "data/debian/changelog starts with '${changelog_top}', not version ${PROJECT_VERSION}-${LOAN_DEB_RELEASE}")
endif()
set(changelog_gz ${PROJECT_BINARY_DIR}/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND ${LOAN_GZIP} -9 -n -c ${changelog} > ${changelog_gz}
  DEPENDS ${changelog}
  COMMENT "Compressing the Debian changelog")
add_custom_target(debian_changelog ALL DEPENDS ${changelog_gz})

install(FILES ${PROJECT_SOURCE_DIR}/data/loan.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/loan-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME loan.xml)
install(FILES ${PROJECT_SOURCE_DIR}/data/loan.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/${size}x${size}/loan.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/data/tax_credit.csv ${PROJECT_SOURCE_DIR}/data/lenders.csv
              ${PROJECT_SOURCE_DIR}/data/rate_history.csv ${PROJECT_SOURCE_DIR}/data/band_model.csv
        DESTINATION ${CMAKE_INSTALL_DATADIR}/loan)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/behaviour.md ${PROJECT_SOURCE_DIR}/docs/lenders.md
              ${PROJECT_SOURCE_DIR}/docs/rate_history.md ${PROJECT_SOURCE_DIR}/docs/band_model.md
              ${PROJECT_SOURCE_DIR}/docs/band_model.png
              ${PROJECT_SOURCE_DIR}/docs/plan-json.md ${PROJECT_SOURCE_DIR}/docs/plan.schema.json
              ${PROJECT_SOURCE_DIR}/data/debian/copyright ${changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(FILES ${PROJECT_SOURCE_DIR}/data/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME loan)

# The pages are built apart from the programs (`make web`, emscripten): installed when build/web
# holds them at install time, as build/web/pages.txt lists them, with the menu entry that opens the
# planner page from its folder in the default browser (xdg-open, no server). `make web package`.
install(CODE "set(loan_web \"${PROJECT_BINARY_DIR}/web\")
  set(loan_web_desktop \"${PROJECT_SOURCE_DIR}/data/loan-planner.desktop.in\")
  set(loan_datadir \"${CMAKE_INSTALL_DATADIR}\")
  set(loan_build \"${PROJECT_BINARY_DIR}\")")
install(CODE [[
  if(EXISTS "${loan_web}/pages.txt")
    file(STRINGS "${loan_web}/pages.txt" loan_pages)
    foreach(loan_page IN LISTS loan_pages)
      get_filename_component(loan_folder "${loan_page}" DIRECTORY)  # planner/engine.js: in web/planner
      file(INSTALL "${loan_web}/${loan_page}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${loan_datadir}/loan/web/${loan_folder}"
           FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endforeach()
    file(READ "${loan_web_desktop}" loan_entry)
    string(REPLACE "@LOAN_WEB_INDEX@" "${CMAKE_INSTALL_PREFIX}/${loan_datadir}/loan/web/index.html" loan_entry "${loan_entry}")
    file(WRITE "${loan_build}/menu/loan-planner.desktop" "${loan_entry}")
    file(INSTALL "${loan_build}/menu/loan-planner.desktop" DESTINATION "${CMAKE_INSTALL_PREFIX}/${loan_datadir}/applications"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
]])

# The prefix and every folder on the way from it to an installed file get read and search rights for
# all (chmod go+rx, which leaves its other bits alone: /usr/local/share stays setgid and
# group-writable), so an install or a package made under umask 077 is still usable by everyone.
install(CODE [[
  # The manifest names the files without DESTDIR.
  set(loan_top "${CMAKE_INSTALL_PREFIX}")
  set(loan_folders)
  foreach(loan_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    get_filename_component(loan_dir "${loan_file}" DIRECTORY)
    string(FIND "${loan_dir}/" "${loan_top}/" loan_at)
    while(loan_at EQUAL 0 AND NOT loan_dir STREQUAL loan_top)
      list(APPEND loan_folders "$ENV{DESTDIR}${loan_dir}")
      get_filename_component(loan_dir "${loan_dir}" DIRECTORY)
      string(FIND "${loan_dir}/" "${loan_top}/" loan_at)
    endwhile()
  endforeach()
  if(loan_folders)
    list(APPEND loan_folders "$ENV{DESTDIR}${loan_top}")  # the prefix itself, when the install made it
  endif()
  list(REMOVE_DUPLICATES loan_folders)
  if(loan_folders)
    execute_process(COMMAND chmod go+rx ${loan_folders} RESULT_VARIABLE loan_status)
    if(NOT loan_status EQUAL 0)
      message(FATAL_ERROR "cannot open the installed folders to all")
    endif()
  endif()
]])

# `make uninstall`: removes what the last `make install` wrote (its manifest, kept in the build as
# loan_installed_files.txt), and then the program's documentation folder when left empty.
configure_file(${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake.in ${PROJECT_BINARY_DIR}/cmake_uninstall.cmake @ONLY)
add_custom_target(uninstall COMMAND ${CMAKE_COMMAND} -P ${PROJECT_BINARY_DIR}/cmake_uninstall.cmake)

# The Debian package: loan_VERSION_ARCH.deb in the build directory (`make package`).
set(LOAN_PACKAGE_CONTACT "Loan planner developers <loan-planner@example.org>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME loan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${LOAN_DEB_RELEASE})
set(CPACK_PACKAGE_CONTACT ${LOAN_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive housing-loan repayment planner")
set(CPACK_PACKAGE_DESCRIPTION
    "An interactive planner for housing-loan repayments (住宅ローン返済計画):\n"
    "up to five loans, yearly and monthly schedules to the yen on a 640 x 480,\n"
    "16-colour screen, graphs, plan files, a table of standard rates, printed\n"
    "listings and a bit-image hard copy. Also loan-schedule (the schedules of\n"
    "plan files as CSV) and loan-print (printer streams to PDF).")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# The binary package installs under /usr (the DEB generator's default prefix); the source
# package keeps the tree at its top, loan-VERSION-Source/.
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_finish.cmake)
# The .deb's members get mode 0644 whatever the umask of the build (package_modes.cmake).
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_modes.cmake)
set(CPACK_LOAN_STRIP ${CMAKE_STRIP})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The planner page's menu entry opens it with xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.git$" "/build/" "/build-[^/]*/")
include(CPack)
