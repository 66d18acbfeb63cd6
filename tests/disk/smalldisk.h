// smalldisk.h — a small real file system for a test: a tmpfs mounted in a mount namespace of
// this process's own (so nothing mounted is seen outside the test or outlives it), which the
// test can fill, remount read-only, or whose folder it can make unchangeable.
#pragma once

#include <cstddef>
#include <string>

namespace disk {

class SmallDisk {
public:
    // Mounts a tmpfs of `bytes` on `mountPoint` (made when missing). When that cannot be done
    // here, Unavailable() says why and every other call does nothing.
    SmallDisk(const std::string& mountPoint, std::size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::string& Unavailable() const { return unavailable_; }

    // Writes a filler file until no block is left; Free deletes it again.
    void Fill();
    void Free();
    void RemountReadOnly();
    void RemountWritable();
    // The immutable attribute of the file system's top folder: no name in it can be made,
    // renamed or deleted, by root neither, while its files can still be written. An empty
    // text when done, else why not.
    std::string MakeFolderUnchangeable(bool unchangeable);

private:
    void Remount(unsigned long readOnly);

    std::string point_;
    std::string unavailable_;
    bool mounted_ = false;
    bool unchangeable_ = false;
};

}  // namespace disk
