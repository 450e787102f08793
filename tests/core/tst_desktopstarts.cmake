# Its own Xorg server with openbox (stock configuration) and trayer; a real
# pryx as the child and the HTTPS stand-in for its uploads.
set_tests_properties(${TEST_NAME} PROPERTIES TIMEOUT 300)
