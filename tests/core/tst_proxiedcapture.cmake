# Real pryx children behind squid, tinyproxy and a proxy of the test's own,
# in a network namespace of its own with a firewall rule.
set_tests_properties(${TEST_NAME} PROPERTIES TIMEOUT 180)
