# Screen sources of graph/ (paths relative to src/): the repayment graphs.
list(APPEND SCREENS_SOURCES graph/graph.cpp graph/scale.cpp)
list(APPEND SCREENS_LINK_LIBS schedule)
