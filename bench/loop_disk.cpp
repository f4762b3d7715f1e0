/*
 * Sets up a folder for disk work, preferring an ext4 image of its own. The constructor clears
 * leftovers and calls mount(), whose returned text decides between the image and the plain folder
 * and, on failure, ends up in the description. remove_all undoes either outcome, and also cleans
 * up after a mount that failed halfway.
 */
#include "bench/loop_disk.h"

#include <unistd.h>

#include <fstream>
#include <system_error>

#include "bench/run_program.h"

namespace fs = std::filesystem;

namespace {

// The first of the programs found, on PATH or in the system's folders,
// which PATH may leave out for a user who is not root.
fs::path system_program(const std::string& name) {
    if (fs::path found = find_on_path(name); !found.empty()) return found;
    for (const char* folder : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}) {
        const fs::path candidate = fs::path(folder) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    // Empty means not found: mount() turns it into its reason, and remove_all skips the
    // unmounting.
    return {};
}

}  // namespace

LoopDisk::LoopDisk(const fs::path& build_folder, const std::string& stem)
    : image_(build_folder / (stem + ".img")),
      mount_point_(build_folder / (stem + ".mnt")),
      folder_(build_folder / (stem + ".dir")) {
    remove_all();
    if (const std::string problem = mount(); problem.empty()) {
        mounted_ = true;
        // A subfolder keeps the game's files apart from the lost+found that mkfs.ext4 makes in the
        // root.
        path_ = mount_point_ / "game";
        description_ = "an ext4 image on a file, loop-mounted";
    } else {
        remove_all();
        path_ = folder_;
        description_ =
            "the build folder's disk, since the ext4 image could not be mounted (" + problem + ")";
    }
    fs::create_directories(path_);
}

LoopDisk::~LoopDisk() {
    remove_all();
}

std::string LoopDisk::mount() {
    if (geteuid() != 0) return "it needs root";
    const fs::path mkfs = system_program("mkfs.ext4");
    const fs::path mount = system_program("mount");
    if (mkfs.empty()) return "no mkfs.ext4";
    if (mount.empty()) return "no mount";
    std::error_code error;
    {
        // The stream closes at the end of this block, before the empty file is stretched to 64 MiB
        // and formatted.
        std::ofstream image(image_, std::ios::binary | std::ios::trunc);
        if (!image) return "cannot write " + image_.filename().string();
    }
    fs::resize_file(image_, 64u << 20, error);
    if (error) return "cannot size the image: " + error.message();
    // -F makes mkfs.ext4 accept a regular file in place of a block device.
    if (run_program({mkfs.string(), "-q", "-F", image_.string()}, image_.parent_path()) != 0)
        return "mkfs.ext4 failed";
    fs::create_directories(mount_point_, error);
    if (error) return "cannot make the mount point: " + error.message();
    if (run_program({mount.string(), "-o", "loop", image_.string(), mount_point_.string()},
                    image_.parent_path()) != 0)
        return "mount -o loop failed";
    return "";
}

void LoopDisk::remove_all() {
    std::error_code error;
    // Unmounting comes before the deletions, which would otherwise empty the mounted image and
    // then fail on the busy mount point.
    if (mounted_ || fs::exists(mount_point_, error)) {
        // A mount left by an earlier run that was stopped goes too.
        if (const fs::path umount = system_program("umount"); !umount.empty())
            run_program({umount.string(), mount_point_.string()}, mount_point_.parent_path());
        mounted_ = false;
    }
    fs::remove_all(mount_point_, error);
    fs::remove(image_, error);
    fs::remove_all(folder_, error);
}
