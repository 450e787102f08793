# Its own Xorg server with openbox (stock configuration) and trayer; Core
# in the test process.
set_tests_properties(${TEST_NAME} PROPERTIES TIMEOUT 240)
