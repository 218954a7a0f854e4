# Tests of the sticker service (loopback peers) and of the module plug-in (loaded in the test,
# and through Corvane).
tw_add_qtest(notestore_tst_service SOURCES tst_service.cpp NotestoreClassroom.h
  LIBS tw_notestore_core tw_peers_client tw_lockbox TIMEOUT 240)
