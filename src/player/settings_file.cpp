/*
 * Keeps a settings text as its own lines, so that saving rewrites only the line a value changed
 * on. parseSettingsFile splits the text and notes a leading byte order mark, and settingsFileText
 * joins the lines back with it. settingValue, setSettingValue and eraseSetting find a key by
 * parsing the lines again from the end, so an edit made straight to lines is seen by the next
 * call.
 */
#include "player/settings_file.h"

#include "base/text.h"

namespace {

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

enum class LineKind { Blank, Comment, Setting, NotUnderstood };

struct ParsedLine {
    LineKind kind = LineKind::Blank;
    std::string key;
    std::string value;
    std::size_t commentAt = std::string::npos;  // where the comment after a value starts
};

ParsedLine parseLine(const std::string& line) {
    ParsedLine parsed;
    const std::string text = trimmed(line);
    if (text.empty()) {
        return parsed;
    }
    if (text.front() == '#') {
        parsed.kind = LineKind::Comment;
        return parsed;
    }
    // The '=' and the '#' are found in the untrimmed line, so commentAt is an index into line
    // itself, as setSettingValue needs: for "volume = 8 # loud" equals is 7, commentAt 11, and the
    // value " 8 " trims to "8".
    const std::size_t equals = line.find('=');
    parsed.key = equals == std::string::npos ? "" : trimmed(line.substr(0, equals));
    // A line without '=' and one with nothing before it both land here; linesNotUnderstood tells
    // them apart by looking for '=' again.
    if (parsed.key.empty()) {
        parsed.kind = LineKind::NotUnderstood;
        return parsed;
    }
    parsed.kind = LineKind::Setting;
    parsed.commentAt = line.find('#', equals + 1);
    const std::size_t valueEnd = parsed.commentAt == std::string::npos ? line.size() : parsed.commentAt;
    parsed.value = trimmed(line.substr(equals + 1, valueEnd - equals - 1));
    return parsed;
}

// The index of key's last line, or -1.
long lastLineOf(const SettingsFile& file, const std::string& key) {
    for (std::size_t i = file.lines.size(); i-- > 0;) {
        const ParsedLine parsed = parseLine(file.lines[i]);
        if (parsed.kind == LineKind::Setting && parsed.key == key) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

}  // namespace

SettingsFile parseSettingsFile(const std::string& text) {
    SettingsFile file;
    std::size_t start = 0;
    if (text.compare(0, 3, kByteOrderMark) == 0) {
        file.byteOrderMark = true;
        start = 3;
    }
    // A final line feed leaves no empty last line: "a\n" gives one line and "" gives none. A '\r'
    // before the feed stays in its line.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        file.lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return file;
}

std::optional<std::string> settingValue(const SettingsFile& file, const std::string& key) {
    const long index = lastLineOf(file, key);
    if (index < 0) {
        return std::nullopt;
    }
    return parseLine(file.lines[static_cast<std::size_t>(index)]).value;
}

void setSettingValue(SettingsFile& file, const std::string& key, const std::string& value) {
    const long index = lastLineOf(file, key);
    if (index < 0) {
        file.lines.push_back(key + "=" + value);
        return;
    }
    std::string& line = file.lines[static_cast<std::size_t>(index)];
    const ParsedLine parsed = parseLine(line);
    if (parsed.value == value) {
        return;  // the line stays as the player wrote it
    }
    std::string rewritten = key + "=" + value;
    // The comment runs from commentAt to the end of the line, so a '\r' at the end comes with it;
    // only a line without a comment needs it added back. The player's spacing around '=' is not
    // kept.
    if (parsed.commentAt != std::string::npos) {
        rewritten += " " + line.substr(parsed.commentAt);
    } else if (!line.empty() && line.back() == '\r') {
        rewritten += "\r";  // a file written on another system keeps its line ends
    }
    line = rewritten;
}

void eraseSetting(SettingsFile& file, const std::string& key) {
    // Each pass finds the key's last line anew, since erasing one shifts the indexes after it.
    for (long index = lastLineOf(file, key); index >= 0; index = lastLineOf(file, key)) {
        file.lines.erase(file.lines.begin() + index);
    }
}

std::string settingsFileText(const SettingsFile& file) {
    std::string text = file.byteOrderMark ? kByteOrderMark : "";
    for (const std::string& line : file.lines) {
        // Every line gets a line feed, so a file that ended without one gains it on saving.
        text += line + "\n";
    }
    return text;
}

std::vector<SettingsLineProblem> linesNotUnderstood(const SettingsFile& file) {
    std::vector<SettingsLineProblem> problems;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        const std::string& line = file.lines[i];
        if (parseLine(line).kind != LineKind::NotUnderstood) {
            continue;
        }
        // Lines count from 1 after any byte order mark, as the player sees them.
        const int number = static_cast<int>(i) + 1;
        problems.push_back({number, line.find('=') == std::string::npos ? "sans «\u00a0=\u00a0»" : "sans nom de réglage"});
    }
    return problems;
}
