#include "shell/config_file.h"

#include "shell/config_text.h"
#include "shell/whole_file.h"
#include "shell/xdg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The file is someone's hand-written text of a few dozen lines: anything much bigger is not one,
// and Allegro's routines take time that grows with the square of the entries in a section.
constexpr size_t MAX_FILE_BYTES = 64 * 1024;
constexpr long MAX_FILE_LINES = 500;
// A damaged file would otherwise bury the terminal in complaints.
constexpr size_t MAX_PROBLEM_LINES = 10;

std::string path_in_use;
std::vector<std::string> problems_found;
int problem_total = 0;
std::string write_problem;

// Any byte that is not printable ASCII, a tab or a line end becomes '?': the parser then only
// ever meets plain text, and a message quoting the file cannot upset a terminal.
void make_plain(std::string &text) {
    for (char &c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 || u > 0x7e) && c != '\t' && c != '\n' && c != '\r')
            c = '?';
    }
}

// Lines as Allegro's parser splits them: at a line feed, a carriage return, or both together.
long line_count(const std::string &text) {
    long lines = std::count(text.begin(), text.end(), '\n');
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            ++lines;
    return lines;
}

std::string trimmed(const std::string &s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(" \t") + 1 - first);
}

// A line of the text, without its ending, and its ending ("\n", "\r\n", or "" for the last).
struct Line {
    std::string text;
    std::string end;
};

std::vector<Line> split_lines(const std::string &text) {
    std::vector<Line> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) {
            lines.push_back({text.substr(at), ""});
            break;
        }
        size_t end = nl > at && text[nl - 1] == '\r' ? nl - 1 : nl;
        lines.push_back({text.substr(at, end - at), text.substr(end, nl + 1 - end)});
        at = nl + 1;
    }
    return lines;
}

// The section a line opens, without brackets, as Allegro reads it; "" for none.
std::string section_of(const Line &line) {
    const std::string t = trimmed(line.text);
    if (t.empty() || t[0] != '[')
        return "";
    const size_t close = t.find(']');
    return t.substr(1, close == std::string::npos ? std::string::npos : close - 1);
}

// The entry a line sets; "" for a blank line, a comment or a section.
std::string entry_of(const Line &line) {
    const std::string t = trimmed(line.text);
    if (t.empty() || t[0] == '#' || t[0] == '[')
        return "";
    return trimmed(t.substr(0, t.find('=')));
}

void change_one(std::vector<Line> &lines, const ConfigChange &c, const std::string &newline) {
    // Allegro reads an entry's first line in any section of that name, names in any case; a new
    // entry goes to the end of the first such section.
    int insert_after = -1;
    bool in_section = false, in_first = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string opened = section_of(lines[i]);
        if (!opened.empty()) {
            in_section = same_text(opened, c.section.c_str());
            in_first = in_section && insert_after < 0;
            if (in_first)
                insert_after = static_cast<int>(i);
            continue;
        }
        const std::string entry = in_section ? entry_of(lines[i]) : "";
        if (entry.empty())
            continue;
        if (same_text(entry, c.entry.c_str())) {
            std::string &t = lines[i].text;
            const size_t equals = t.find('=');
            t = equals == std::string::npos ? t + " = " + c.value
                                            : t.substr(0, equals + 1) + " " + c.value;
            return;
        }
        if (in_first)
            insert_after = static_cast<int>(i);
    }
    const Line added = {c.entry + " = " + c.value, newline};
    if (insert_after >= 0) {
        // The line before it may be the file's last, without an ending.
        if (lines[insert_after].end.empty())
            lines[insert_after].end = newline;
        lines.insert(lines.begin() + insert_after + 1, added);
        return;
    }
    if (!lines.empty() && lines.back().end.empty())
        lines.back().end = newline;
    if (!lines.empty())
        lines.push_back({"", newline});
    lines.push_back({"[" + c.section + "]", newline});
    lines.push_back(added);
}

} // namespace

Config parse_config(const std::string &file, std::string text, std::vector<std::string> &problems) {
    make_plain(text);
    Config c;
    std::vector<std::string> found;
    {
        ConfigText config(text);
        for (const std::string &section : ConfigText::sections())
            if (!is_player_section(section) && !is_preference_section(section) &&
                !is_online_section(section))
                found.push_back(file + ": " + quoted(section) +
                                ": unknown section ([player1], [player2], [sound], [display], "
                                "[colours], [computer] or [online]); it is ignored");
        for (const std::string &entry : ConfigText::entries(nullptr))
            found.push_back(file + ": " + quoted(entry) +
                            ": entry outside a section; it is ignored");
        read_player_sections(file, c.bindings, found);
        read_preference_sections(file, c.preferences, found);
        read_online_section(file, c.online, found);
    }
    c.problem_count = static_cast<int>(found.size());
    size_t shown = found.size() > MAX_PROBLEM_LINES ? MAX_PROBLEM_LINES - 1 : found.size();
    problems.insert(problems.end(), found.begin(), found.begin() + static_cast<long>(shown));
    if (shown < found.size())
        problems.push_back(file + ": " + std::to_string(found.size() - shown) +
                           " more problems not shown");
    return c;
}

bool read_config_text(const std::string &path, std::string &text, std::string &problem) {
    text.clear();
    // Non-blocking, so that a FIFO named by mistake cannot hold up the start.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return true;
        problem = std::string("cannot read it: ") + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        problem = std::string("cannot read it: ") + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        problem = "not a regular file";
    } else {
        char chunk[4096];
        for (;;) {
            ssize_t n = read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                problem = std::string("cannot read it: ") + std::strerror(errno);
                break;
            }
            if (n == 0)
                break;
            text.append(chunk, static_cast<size_t>(n));
            if (text.size() > MAX_FILE_BYTES) {
                problem = "larger than " + std::to_string(MAX_FILE_BYTES) + " bytes";
                break;
            }
        }
    }
    close(fd);
    if (problem.empty() && line_count(text) > MAX_FILE_LINES)
        problem = "more than " + std::to_string(MAX_FILE_LINES) + " lines";
    return problem.empty();
}

Config read_config_file(const std::string &path, bool named, std::vector<std::string> &problems) {
    const std::string fallback = "; every setting keeps its default";
    std::string text, problem;
    if (named && access(path.c_str(), F_OK) != 0)
        problem = std::string("cannot read it: ") + std::strerror(errno);
    if (problem.empty() && read_config_text(path, text, problem))
        return parse_config(path, text, problems);
    problems.push_back(path + ": " + problem + fallback);
    Config c;
    c.problem_count = 1;
    return c;
}

std::string format_config(const Config &c) {
    return format_bindings(c.bindings) + format_preferences(c.preferences) +
           format_online(c.online);
}

Config load_config(const std::string &named_file) {
    path_in_use = named_file.empty() ? default_config_path() : named_file;
    problems_found.clear();
    problem_total = 0;
    write_problem.clear();
    if (path_in_use.empty())
        return Config{};
    Config c = read_config_file(path_in_use, !named_file.empty(), problems_found);
    problem_total = c.problem_count;
    for (const std::string &line : problems_found)
        std::fprintf(stderr, "pellmarsh: %s\n", line.c_str());
    return c;
}

const std::string &config_path() {
    return path_in_use;
}

const std::vector<std::string> &config_problems() {
    return problems_found;
}

int config_problem_count() {
    return problem_total;
}

std::string config_file_name() {
    const size_t slash = path_in_use.rfind('/');
    return slash == std::string::npos ? path_in_use : path_in_use.substr(slash + 1);
}

std::string changed_config_text(const std::string &text, const std::vector<ConfigChange> &changes) {
    std::vector<Line> lines = split_lines(text);
    // New lines end as the file's own first line does.
    const std::string newline = !lines.empty() && lines[0].end == "\r\n" ? "\r\n" : "\n";
    for (const ConfigChange &c : changes)
        change_one(lines, c, newline);
    std::string out;
    for (const Line &l : lines)
        out += l.text + l.end;
    return out;
}

bool write_config_changes(const std::vector<ConfigChange> &changes) {
    write_problem.clear();
    if (path_in_use.empty()) {
        write_problem = "no home folder to keep the settings in";
        return false;
    }
    // Through a link the file it points at is the one to change: a link kept with the user's
    // other dotfiles must stay a link.
    std::string path = path_in_use;
    char resolved[PATH_MAX];
    if (realpath(path_in_use.c_str(), resolved))
        path = resolved;
    auto fail = [&](const std::string &why) {
        write_problem = path_in_use + ": cannot write: " + why;
        return false;
    };
    struct stat st;
    const bool exists = stat(path.c_str(), &st) == 0;
    // Root may write any file: what counts is whether the user meant it to be left alone.
    if (exists &&
        ((st.st_mode & 0222) == 0 || (access(path.c_str(), W_OK) != 0 && errno == EACCES)))
        return fail("it is read-only");
    std::string text, problem;
    if (!read_config_text(path, text, problem))
        return fail(problem);
    const size_t slash = path.rfind('/');
    std::string error;
    if (!exists && slash != std::string::npos && slash > 0 &&
        !make_folders(path.substr(0, slash), error))
        return fail(error);
    const std::string changed = changed_config_text(text, changes);
    if (!write_whole_file(path, changed.data(), changed.size(), exists ? st.st_mode & 07777 : 0,
                          error)) {
        write_problem = error;
        return false;
    }
    return true;
}

const std::string &config_write_problem() {
    return write_problem;
}

void set_config_path(const std::string &path) {
    path_in_use = path;
    problems_found.clear();
    problem_total = 0;
    write_problem.clear();
}
