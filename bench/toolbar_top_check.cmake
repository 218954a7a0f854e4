if(TARGET tw_dockstrip)
  tw_add_benchmark(toolbar_top_check SOURCES ${CMAKE_CURRENT_LIST_DIR}/toolbar_top_check.cpp LIBS tw_dockstrip)
endif()
