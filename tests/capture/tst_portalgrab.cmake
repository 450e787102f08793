# A real pryx as the child, a private session bus with the portal stand-in
# and the HTTPS stand-in.
set_tests_properties(${TEST_NAME} PROPERTIES TIMEOUT 180)
