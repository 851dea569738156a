#pragma once
// Has this thread meet file permissions as a user does, for the life of the
// object: run as root, a test drops the rights to read and write anywhere
// (a folder of mode 0555 is then read-only to it too); run as anyone else,
// nothing changes. Capabilities belong to a thread, so only this thread's
// file calls are affected, and they come back as they were.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velvane::test {

class AsPlainUser {
public:
    AsPlainUser()
    {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct plain[2] = {saved_[0], saved_[1]};
        plain[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped_ = ::syscall(SYS_capset, &header_, plain) == 0;
    }
    ~AsPlainUser()
    {
        if (dropped_) ::syscall(SYS_capset, &header_, saved_);
    }
    AsPlainUser(const AsPlainUser&) = delete;
    AsPlainUser& operator=(const AsPlainUser&) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

} // namespace velvane::test
