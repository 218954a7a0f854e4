# The cut tool's paint time per drag step at 1920x1080 and 3840x2160 (each on a virtual display).
if(TARGET Widgetry)
  tw_add_benchmark(widgetry_cut SOURCES ${CMAKE_CURRENT_LIST_DIR}/widgetry_cut.cpp LIBS Widgetry tw_platform Qt5::Widgets)
endif()
