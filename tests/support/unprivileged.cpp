#include "support/unprivileged.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace pryx::test {

// The raw system calls change the calling thread alone; the C library's
// wrappers would change every thread of the process.
UnprivilegedScope::UnprivilegedScope(uid_t uid, gid_t gid) : uid_(geteuid()), gid_(getegid())
{
    if (uid_ != 0) {
        active_ = true;
        return;
    }
    if (syscall(SYS_setresgid, -1, gid, -1) != 0)
        return;
    if (syscall(SYS_setresuid, -1, uid, -1) != 0) {
        syscall(SYS_setresgid, -1, gid_, -1);
        return;
    }
    changed_ = true;
    active_ = syscall(SYS_geteuid) == long(uid);
}

UnprivilegedScope::~UnprivilegedScope()
{
    if (!changed_)
        return;
    syscall(SYS_setresuid, -1, uid_, -1);
    syscall(SYS_setresgid, -1, gid_, -1);
}

} // namespace pryx::test
