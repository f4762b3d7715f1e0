#include "data/game_directory.h"

#include <filesystem>
#include <system_error>

#include "data/file_names.h"
#include "data/records.h"
#include "text/printable.h"

std::string shown_game_directory() {
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::current_path(error);
    // A directory removed while in use has no name to show.
    return error ? std::string(".") : printable(directory.string());
}

bool holds_no_game_file() {
    Records records{};
    for (const GameFile& file : load_order(records))
        if (!game_file_absent(file.name)) return false;
    return true;
}
