# SPDX-License-Identifier: GPL-2.0-or-later
# Run by CPack between the install into its staging folder and the packing (CPACK_PRE_BUILD_SCRIPTS):
# the programs, already stripped, lose the compiler's .comment notes, as dh_strip does it.
if(CPACK_LOAN_STRIP)
  file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
  foreach(program IN LISTS programs)
    execute_process(COMMAND ${CPACK_LOAN_STRIP} --remove-section=.comment --remove-section=.note "${program}"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "cannot strip ${program}")
    endif()
  endforeach()
endif()
