#pragma once
// A part of a test run as an unprivileged user, so that file permissions hold
// for it also when the suite runs as root. Only the calling thread changes
// its effective user and group (and with them root's right to read any
// file), and every thread it starts meanwhile inherits them; the scope's end
// gives the calling thread back what it had. A test that is not root is
// unprivileged already, and nothing changes.

#include <sys/types.h>

namespace pryx::test {

class UnprivilegedScope
{
public:
    explicit UnprivilegedScope(uid_t uid = 65534, gid_t gid = 65534);   // nobody, nogroup
    ~UnprivilegedScope();
    UnprivilegedScope(const UnprivilegedScope &) = delete;
    UnprivilegedScope &operator=(const UnprivilegedScope &) = delete;

    // Whether the thread now works without root's rights.
    bool active() const { return active_; }

private:
    bool changed_ = false;
    bool active_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

} // namespace pryx::test
