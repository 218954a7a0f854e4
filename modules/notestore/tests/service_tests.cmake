# Tests of the sticker service (loopback peers) and of the module plug-in (loaded in the test,
# and through Corvane).
tw_add_qtest(notestore_tst_service SOURCES tst_service.cpp NotestoreClassroom.h
  LIBS tw_notestore_core tw_peers_client tw_lockbox tw_testkit TIMEOUT 240)

# The event driver: a module plug-in under the UI host's file name, in a folder of its own.
set(NOTESTORE_DRIVER_DIR ${TW_TEST_BIN_DIR}/notestore-driver)
add_library(notestore_event_driver MODULE fixture/EventDriver.cpp fixture/EventDriver.h)
set_target_properties(notestore_event_driver PROPERTIES AUTOMOC ON OUTPUT_NAME Notedeck
  LIBRARY_OUTPUT_DIRECTORY ${NOTESTORE_DRIVER_DIR})
target_link_libraries(notestore_event_driver PRIVATE tw_basemodule Qt5::Core)

if(TARGET Corvane)
  tw_add_qtest(notestore_tst_module_corvane SOURCES tst_module_corvane.cpp CorvaneRun.h NotestoreClassroom.h
    LIBS tw_notestore_core tw_peers_client tw_lockbox tw_testkit TIMEOUT 240)
  target_compile_definitions(notestore_tst_module_corvane PRIVATE
    NOTESTORE_DRIVER="${NOTESTORE_DRIVER_DIR}/libNotedeck.so" TW_ENVGUARD="$<TARGET_FILE:tw_envguard>"
    TW_EXITHOLD="$<TARGET_FILE:tw_exithold>")
  add_dependencies(notestore_tst_module_corvane Corvane Notestore notestore_event_driver tw_envguard tw_exithold)
endif()

# Devices flooding Corvane through iotcored: picture budget, bounded senders, stalled service.
if(TARGET Corvane)
  tw_add_qtest(notestore_tst_module_flood SOURCES tst_module_flood.cpp CorvaneRun.h NotestoreClassroom.h
    LIBS tw_notestore_core tw_peers_client tw_lockbox tw_testkit TIMEOUT 300)
  target_include_directories(notestore_tst_module_flood PRIVATE ${CMAKE_SOURCE_DIR}/platform/iotcore/tests)
  target_compile_definitions(notestore_tst_module_flood PRIVATE
    NOTESTORE_DRIVER="${NOTESTORE_DRIVER_DIR}/libNotedeck.so")
  add_dependencies(notestore_tst_module_flood Corvane Notestore Notelink notestore_event_driver iotcored iot-peer)
endif()

# Texts of 1 MiB from devices and servers in the model's log lines.
tw_add_qtest(notestore_tst_module_logcut SOURCES tst_module_logcut.cpp NotestoreClassroom.h
  LIBS tw_basemodule tw_registry tw_peers_client tw_lockbox tw_testkit Qt5::Gui log4cxx TIMEOUT 180)
add_dependencies(notestore_tst_module_logcut Notestore)

tw_add_qtest(notestore_tst_module_plugin SOURCES tst_module_plugin.cpp NotestoreClassroom.h
  LIBS tw_basemodule tw_registry tw_peers_client tw_lockbox tw_testkit Qt5::Gui Qt5::Sql log4cxx TIMEOUT 240)
add_dependencies(notestore_tst_module_plugin Notestore)

if(TARGET Corvane)
  # A few kills in the default run, a few hundred in the stress run.
  foreach(variant default stress)
    set(name notestore_tst_module_kill)
    set(extra "")
    set(rounds 3)
    if(variant STREQUAL "stress")
      set(name notestore_tst_module_kill_stress)
      set(extra LABELS stress)
      set(rounds 300)
    endif()
    tw_add_qtest(${name} SOURCES tst_module_kill.cpp CorvaneRun.h NotestoreClassroom.h
      LIBS tw_notestore_core tw_lockbox tw_peers_client tw_testkit ${extra} TIMEOUT 1200)
    target_compile_definitions(${name} PRIVATE KILL_ROUNDS=${rounds}
      NOTESTORE_DRIVER="${NOTESTORE_DRIVER_DIR}/libNotedeck.so")
    add_dependencies(${name} Corvane Notestore notestore_event_driver)
  endforeach()
endif()

# The usage-event helper, built from the plug-in's source.
tw_add_qtest(notestore_tst_module_usage SOURCES tst_module_usage.cpp ../plugin/KUsageEventHelper.cpp
  LIBS tw_notestore_core Tracemark tw_peers_client tw_lockbox)
target_include_directories(notestore_tst_module_usage PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../plugin)

# Stickers left unsent by kills while the storage stalls are all sent after a restart, with
# devices on the IoT channel: a few rounds in the default run, many in the stress run. Then the
# same after SIGTERM.
if(TARGET Corvane)
  function(notestore_unsent_tests)
    if(NOT TARGET Notelink OR NOT TARGET iot-peer)
      return()
    endif()
    set(here ${CMAKE_SOURCE_DIR}/modules/notestore/tests)
    foreach(variant default stress)
      set(name notestore_tst_module_unsent)
      set(extra "")
      set(rounds 3)
      if(variant STREQUAL "stress")
        set(name notestore_tst_module_unsent_stress)
        set(extra LABELS stress)
        set(rounds 40)
      endif()
      tw_add_qtest(${name} SOURCES ${here}/tst_module_unsent.cpp ${here}/NotestoreClassroom.h
        LIBS tw_notestore_core tw_lockbox tw_peers_client tw_testkit ${extra} TIMEOUT 1200)
      target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/modules/notelink/tests
        ${CMAKE_SOURCE_DIR}/platform/iotcore/tests)
      target_compile_definitions(${name} PRIVATE UNSENT_ROUNDS=${rounds} TW_REAL_MODEL)
      add_dependencies(${name} Corvane Notestore Notelink iotcored iot-peer tw-peers)
    endforeach()
    # SIGTERM with stickers in flight, waiting in the pool, or a usage event stalled.
    tw_add_qtest(notestore_tst_module_shutdown SOURCES ${here}/tst_module_shutdown.cpp ${here}/NotestoreClassroom.h
      LIBS tw_notestore_core tw_lockbox tw_peers_client tw_testkit TIMEOUT 600)
    target_include_directories(notestore_tst_module_shutdown PRIVATE ${CMAKE_SOURCE_DIR}/modules/notelink/tests
      ${CMAKE_SOURCE_DIR}/platform/iotcore/tests)
    target_compile_definitions(notestore_tst_module_shutdown PRIVATE TW_REAL_MODEL)
    add_dependencies(notestore_tst_module_shutdown Corvane Notestore Notelink iotcored iot-peer tw-peers)

    # Corvane's display goes away (the whole suite on a display of the test's own), and handlers
    # outlive the model's teardown wait: a few rounds in the default run, 20 of each in the stress run.
    foreach(variant default stress)
      set(name notestore_tst_module_ending)
      set(extra "")
      set(rounds 1)
      set(locked 2)
      if(variant STREQUAL "stress")
        set(name notestore_tst_module_ending_stress)
        set(extra LABELS stress)
        set(rounds 5)
        set(locked 20)
      endif()
      tw_add_qtest(${name} SOURCES ${here}/tst_module_ending.cpp ${here}/ShutdownClassroom.h ${here}/NotestoreClassroom.h
        LIBS tw_notestore_core tw_lockbox tw_peers_client tw_testkit ${extra} TIMEOUT 1200)
      target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/modules/notelink/tests
        ${CMAKE_SOURCE_DIR}/platform/iotcore/tests)
      target_compile_definitions(${name} PRIVATE TW_REAL_MODEL ROUNDS=${rounds} LOCKED_ROUNDS=${locked}
        TW_EXITHOLD="$<TARGET_FILE:tw_exithold>")
      add_dependencies(${name} Corvane Notestore Notelink iotcored iot-peer tw-peers tw_exithold)
      foreach(t Notedeck Dockstrip Snapgrab Doclens Walkthru Prefpane tw_pictures)
        if(TARGET ${t})
          add_dependencies(${name} ${t})
        endif()
      endforeach()
    endforeach()
  endfunction()
  # The bridge and the device program are added after this folder.
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL notestore_unsent_tests)
endif()
