// smalldisk.cpp — a small tmpfs mounted in a private mount namespace, which a test can fill,
// free and remount read-only.
#include "tests/disk/smalldisk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace disk {

namespace {

constexpr const char* FILLER = "filler";
// Remount passes these again, because a remount sets the mount's flags anew and would drop
// whichever is left out.
constexpr unsigned long MOUNT_FLAGS = MS_NOSUID | MS_NODEV;

// Whether this process has entered a mount namespace of its own, once for all its tests.
struct MountNamespace {
    bool tried = false;
    // Means something only once tried is true; empty then says that mounts can be made.
    std::string refusal;   // why mounting cannot be done here
};

MountNamespace mountNamespace;

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    // The flush pushes the text to the kernel here, so a write that /proc refuses, like a failed
    // open, comes back as false.
    return static_cast<bool>(out.flush());
}

std::string MakeMountsPrivate() {
    // A new namespace copies its mounts with their propagation; without this, a shared one would
    // pass the tmpfs on to the namespace it came from.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Errno("making the mounts private");
    return {};
}

// Root gets a mount namespace directly; anyone else (root without the capability to mount,
// in a container, too) through a user namespace of their own, in which they are root. Either
// way mounts stay private to this process.
std::string EnterPrivateMounts() {
    std::string refusal;
    if (geteuid() == 0) {
        if (unshare(CLONE_NEWNS) == 0) return MakeMountsPrivate();
        refusal = Errno("unshare(CLONE_NEWNS) as root") + "; ";
    }
    // Read before the unshare, since until the maps are written the new namespace shows the
    // overflow ids instead.
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    // The kernel refuses CLONE_NEWUSER to a process with more than one thread, so the first
    // SmallDisk has to come before any thread is started.
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return refusal + Errno("unshare(CLONE_NEWUSER | CLONE_NEWNS)");
    // An unprivileged process may write gid_map only after setgroups is denied, hence the order.
    // For uid 1000 the map reads "0 1000 1": one id, 1000 outside, is 0 inside.
    if (!WriteText("/proc/self/setgroups", "deny") ||
        !WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        return refusal + "cannot map this user in a user namespace";
    return MakeMountsPrivate();
}

}  // namespace

SmallDisk::SmallDisk(const std::string& mountPoint, std::size_t bytes) : point_(mountPoint) {
    if (!mountNamespace.tried) {
        // Set whatever the outcome, so later disks reuse the namespace or repeat the same refusal.
        mountNamespace.tried = true;
        mountNamespace.refusal = EnterPrivateMounts();
    }
    if (!mountNamespace.refusal.empty()) {
        unavailable_ = "no file system can be mounted here (" + mountNamespace.refusal + ")";
        return;
    }
    ::mkdir(point_.c_str(), 0755);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (mount("tmpfs", point_.c_str(), "tmpfs", MOUNT_FLAGS, options.c_str()) != 0) {
        unavailable_ = Errno("mounting a tmpfs");
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk() {
    if (!mounted_) return;
    if (unchangeable_) MakeFolderUnchangeable(false);
    if (umount2(point_.c_str(), MNT_DETACH) != 0) ADD_FAILURE() << Errno("unmounting " + point_);
}

void SmallDisk::Fill() {
    if (!mounted_) return;
    // O_APPEND lets a second Fill go on from the end of an existing filler instead of writing over
    // it.
    const int fd = ::open((point_ + "/" + FILLER).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << Errno("creating the filler");
    const std::vector<char> block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // Saved at once, as close may change errno.
    const int error = errno;
    ::close(fd);
    EXPECT_EQ(error, ENOSPC) << "the filler stopped for another reason: " << std::strerror(error);
}

void SmallDisk::Free() {
    if (!mounted_) return;
    // A Free with no filler there fails the test, since unlink then reports ENOENT.
    EXPECT_EQ(::unlink((point_ + "/" + FILLER).c_str()), 0) << Errno("deleting the filler");
}

void SmallDisk::Remount(unsigned long readOnly) {
    if (!mounted_) return;
    EXPECT_EQ(mount(nullptr, point_.c_str(), nullptr, MS_REMOUNT | MOUNT_FLAGS | readOnly, nullptr), 0)
        << Errno("remounting " + point_);
}

void SmallDisk::RemountReadOnly() { Remount(MS_RDONLY); }
void SmallDisk::RemountWritable() { Remount(0); }

std::string SmallDisk::MakeFolderUnchangeable(bool unchangeable) {
    if (!mounted_) return unavailable_;
    const int fd = ::open(point_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Errno("opening the folder");
    int flags = 0;
    std::string why;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        why = Errno("reading the folder's attributes");
    } else {
        // Changes one bit of the flags just read, so the folder's other attributes stay as they
        // were.
        flags = unchangeable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        if (ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) why = Errno("setting the immutable attribute");
    }
    ::close(fd);
    // Changes only on success, so the destructor lifts the attribute just when it was really set.
    if (why.empty()) unchangeable_ = unchangeable;
    return why;
}

}  // namespace disk
