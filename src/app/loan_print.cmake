# loan-print: a captured printer stream rendered to PDF, as the PDF printer sink does it.
add_executable(loan-print loan_print.cpp)
target_link_libraries(loan-print PRIVATE printer platform loan_version)
