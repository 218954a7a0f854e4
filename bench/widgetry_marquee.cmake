# The picture marquee's frame time with 50 pictures of 3840x2160, and its resident memory with 5
# and 50, at 1920x1080 and 3840x2160 (each on a virtual display).
if(TARGET Widgetry)
  tw_add_benchmark(widgetry_marquee SOURCES ${CMAKE_CURRENT_LIST_DIR}/widgetry_marquee.cpp LIBS Widgetry tw_platform Qt5::Widgets log4cxx)
endif()
