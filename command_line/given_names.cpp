#include "command_line/given_names.h"

#include <filesystem>
#include <vector>

#include "text/printable.h"

namespace {

// The -C options that the program followed, in turn.
std::vector<std::string>& directories_entered() {
    static std::vector<std::string> directories;
    return directories;
}

// The path tried for name: each directory taken from the one before, so
// that an absolute one starts afresh, as chdir does.
std::filesystem::path path_tried(std::string_view name) {
    std::filesystem::path path;
    for (const std::string& directory : directories_entered()) path /= directory;
    // -C . and its like lead nowhere else.
    if (name == "-" || path.lexically_normal() == ".") return std::filesystem::path(name);
    return path / name;
}

}  // namespace

void forget_directories_entered() {
    directories_entered().clear();
}

void entered_directory(std::string_view directory) {
    directories_entered().emplace_back(directory);
}

std::string shown_given_name(std::string_view name) {
    return printable(path_tried(name).string());
}

std::string looked_up_from(std::string_view name) {
    if (path_tried(name) == std::filesystem::path(name)) return "";
    std::string options;
    for (const std::string& directory : directories_entered())
        options += (options.empty() ? "-C " : " -C ") + printable(directory);
    return " (looked up from " + options + ")";
}

std::string given_name_message(std::string_view name, std::string_view reason) {
    return shown_given_name(name) + ": " + std::string(reason) + looked_up_from(name);
}
