# A real pryx as the child on a screen of 3840x2160, where a grab of the
# desktop is 32 MiB.
set_tests_properties(${TEST_NAME} PROPERTIES ENVIRONMENT "PRYX_TEST_SCREEN=3840x2160x24" TIMEOUT 180)
