# Its own Xorg server with openbox; real pryx processes as children, a
# private session bus with the portal stand-in and the HTTPS stand-in.
set_tests_properties(${TEST_NAME} PROPERTIES TIMEOUT 240)
