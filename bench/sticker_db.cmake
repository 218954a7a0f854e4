# The sticker database: inserting stickers one by one, listing one lesson.
if(TARGET tw_notestore_core)
  tw_add_benchmark(sticker_db SOURCES ${CMAKE_CURRENT_LIST_DIR}/sticker_db.cpp LIBS tw_notestore_core)
endif()
