# The main thread's longest frame with every animated widget of the library running at once, as
# the gallery shows them, on a 1920x1080 virtual display.
if(TARGET Widgetry)
  tw_add_benchmark(widgetry_animations
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/widgetry_animations.cpp
            ${CMAKE_SOURCE_DIR}/tools/widgetry-gallery/samples_animations.cpp
    LIBS Widgetry tw_platform Qt5::Widgets)
  target_include_directories(widgetry_animations PRIVATE ${CMAKE_SOURCE_DIR}/tools/widgetry-gallery)
endif()
