# Install rules (GNU directories) and the Debian package (CPack DEB, dependencies from dpkg-shlibdeps).
#
#   bin/                                      loan, loan-schedule, loan-print
#   share/applications/loan.desktop           the menu entry
#   share/icons/hicolor/scalable/apps/        loan.svg
#   share/man/man1/                           loan.1.gz, loan-schedule.1.gz, loan-print.1.gz
#   share/doc/loan/                           README.md, behaviour.md
#
# Nothing installed refers to the build or source tree: the font table is compiled in, the
# rate table and plan files are looked for in the current directory.
set(CMAKE_INSTALL_DOCDIR "share/doc/loan" CACHE PATH "Documentation directory (README, behaviour notes)")
include(GNUInstallDirs)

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

install(FILES ${PROJECT_SOURCE_DIR}/data/loan.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/loan.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/behaviour.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: loan_VERSION_ARCH.deb in the build directory (`make package`).
set(LOAN_PACKAGE_CONTACT "Loan planner developers <loan-planner@example.org>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME loan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${LOAN_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive housing-loan repayment planner")
set(CPACK_PACKAGE_DESCRIPTION
    "An interactive planner for housing-loan repayments (住宅ローン返済計画): up to five loans,\n"
    "yearly and monthly schedules to the yen on a 640 x 480, 16-colour screen, graphs, plan\n"
    "files, a table of standard rates, printed listings and a bit-image hard copy. Also\n"
    "loan-schedule (schedules of plan files as CSV) and loan-print (printer streams to PDF).")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/build-[^/]*/")
include(CPack)
