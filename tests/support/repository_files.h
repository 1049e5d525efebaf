// The repository's own descriptions, for the tests that hold every one of them to a guarantee.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// Every .fsm file under the root, in a stable order, leaving out build folders, hidden folders
// and node_modules without descending into them: other tests create and remove files in the
// build folders while a test walks the tree.
inline std::vector<std::filesystem::path>
repositoryDescriptions(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> found;
    for (auto entry = std::filesystem::recursive_directory_iterator(root);
         entry != std::filesystem::recursive_directory_iterator(); ++entry) {
        std::string name = entry->path().filename().string();
        bool leftOut = name.rfind("build", 0) == 0 || name[0] == '.' || name == "node_modules";
        if (entry->is_directory() && leftOut) {
            entry.disable_recursion_pending();
            continue;
        }
        if (entry->path().extension() == ".fsm")
            found.push_back(entry->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}
