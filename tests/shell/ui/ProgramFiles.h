#pragma once

#include <filesystem>
#include <string>

// Copies the files of the built distribution a window test needs (the
// configuration, messages, tag database, link rules, library, character-set
// tables and help, not the large vocabulary) into the program folder
// `folder` (native path).
inline void CopyProgramFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(fs::path(ZIMRA_BIN_DIR))) {
        const std::string name = entry.path().filename().string();
        if (name == "english.mes" || name == "russian.mes" || name == "ZIMRA.cfg" ||
            name == "Tags.dat" || name == "Attributes.dat" || name == "verify.cfg" ||
            entry.path().extension() == ".chs" || name == "LIB" || name == "charsets" ||
            name == "help")
            fs::copy(entry.path(), fs::path(folder) / name, fs::copy_options::recursive);
    }
}
