# The file viewer from "查看" to its panel built, with 0, 50 and 500 stickers of 3840x2160.
if(TARGET tw_doclens)
  tw_add_benchmark(doclens_show SOURCES ${CMAKE_CURRENT_LIST_DIR}/doclens_show.cpp
    ${CMAKE_SOURCE_DIR}/plugins/doclens/Doclens.cpp ${CMAKE_SOURCE_DIR}/plugins/doclens/Doclens.h LIBS tw_doclens)
  if(TARGET doclens_show)
    add_dependencies(doclens_show tw_pictures)
    # The panel loads its pictures from beside the program, as from the application folder.
    if(NOT EXISTS ${CMAKE_BINARY_DIR}/bench/resources)
      file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
      file(CREATE_LINK ${TW_BIN_DIR}/resources ${CMAKE_BINARY_DIR}/bench/resources SYMBOLIC)
    endif()
  endif()
endif()
