// The video module is loaded on the first video asked for and kept until the process ends.
#include "video/video_writer.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>

namespace {

// Picks a video format from a file name and opens writers through an encoder library loaded at run
// time. open_video_writer gets the library's one C function from load_entry, which keeps it for
// later calls, and hands the writer it makes to a unique_ptr. The folder is read only until that
// function is found, so a later change has no effect.
std::string module_folder;

std::string program_folder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    // readlink writes no terminating zero, so the length has to come from n.
    const std::string exe(path, static_cast<size_t>(n));
    return exe.substr(0, exe.rfind('/'));
}

VideoEntry load_entry(std::string &error) {
    // Stays null after a failure, so the next call tries the load again.
    static VideoEntry entry = nullptr;
    if (entry)
        return entry;
    const std::string path =
        (module_folder.empty() ? program_folder() : module_folder) + "/" PELLMARSH_VIDEO_MODULE;
    void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        error = std::string("cannot load the video encoder: ") + dlerror();
        return nullptr;
    }
    entry = reinterpret_cast<VideoEntry>(dlsym(module, PELLMARSH_VIDEO_ENTRY));
    if (!entry)
        error = path + " is not the game's video encoder";
    return entry;
}

bool ends_with(const std::string &s, const std::string &tail) {
    if (s.size() < tail.size())
        return false;
    return std::equal(tail.rbegin(), tail.rend(), s.rbegin(), [](char a, char b) {
        // Only the path's character is lowered, so tail must be lower case: "clip.MP4" matches
        // ".mp4". The cast keeps negative chars out of tolower, where they are undefined.
        return std::tolower(static_cast<unsigned char>(b)) == a;
    });
}

} // namespace

bool video_format_of(const std::string &path, VideoFormat &format) {
    if (ends_with(path, ".mp4"))
        format = VideoFormat::Mp4;
    else if (ends_with(path, ".webm"))
        format = VideoFormat::Webm;
    else
        return false;
    return true;
}

void set_video_module_folder(const std::string &folder) {
    module_folder = folder;
}

std::unique_ptr<VideoWriter> open_video_writer(const VideoSpec &spec, const std::string &path,
                                               std::string &error) {
    const VideoEntry entry = load_entry(error);
    if (!entry)
        return nullptr;
    return std::unique_ptr<VideoWriter>(entry(&spec, path.c_str(), &error));
}
