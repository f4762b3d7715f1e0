// A folder for a game directory on an ext4 image on a file, loop-mounted in
// the build folder, or where that cannot be done (it needs root, mkfs.ext4
// and mount), a folder of the build folder's own disk. Unmounted and
// removed when the object goes.
#pragma once

#include <filesystem>
#include <string>

class LoopDisk {
  public:
    // The image, its mount point and the fallback folder are named stem
    // with ".img", ".mnt" and ".dir" in build_folder.
    LoopDisk(const std::filesystem::path& build_folder, const std::string& stem);
    ~LoopDisk();
    LoopDisk(const LoopDisk&) = delete;
    LoopDisk& operator=(const LoopDisk&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Which disk, and why not the image where it is not.
    const std::string& description() const { return description_; }
    bool mounted() const { return mounted_; }

  private:
    // Empty when the image is mounted; else why it is not.
    std::string mount();
    void remove_all();

    std::filesystem::path image_;
    std::filesystem::path mount_point_;
    std::filesystem::path folder_;
    std::filesystem::path path_;
    std::string description_;
    bool mounted_ = false;
};
