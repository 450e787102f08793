# Starts vsftpd of its own.
set_tests_properties(${TEST_NAME} PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
