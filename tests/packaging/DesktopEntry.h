#pragma once
// The keys of a desktop entry's [Desktop Entry] group, as a menu reads them.

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace velvane::test {

inline std::map<std::string, std::string> ReadDesktopEntry(const std::string& path)
{
    std::map<std::string, std::string> keys;
    std::ifstream in(path);
    bool inGroup = false;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (inGroup && equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

// The Exec line's words, without its field codes (%f, %U and their kin).
inline std::vector<std::string> ExecWords(const std::string& exec)
{
    std::vector<std::string> words;
    std::istringstream in(exec);
    for (std::string word; in >> word;)
        if (word.size() != 2 || word[0] != '%') words.push_back(word);
    return words;
}

} // namespace velvane::test
