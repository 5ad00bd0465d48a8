/*
 * Starts other programs without a shell and collects what they write through files. ReadWithPillow
 * builds on RunProgram: a short Python script prints a header line followed by raw bytes, which
 * are then split into the fields of PillowPng.
 */
#include "support/programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "support/scratch.h"

extern char** environ;

int RunProgram(const std::vector<std::string>& arguments, const std::string& output,
               const std::string& errors) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int flags = O_WRONLY | O_CREAT | O_TRUNC;
    // The files are opened in the child straight onto descriptors 1 and 2, so the test's own
    // streams stay as they are.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), flags, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), flags, 0644);
    std::vector<char*> argv;
    // The pointers borrow the strings of arguments, which outlive the spawn.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child;
    int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: after a failed spawn child holds no process id, so waitpid must not be
    // reached.
    if (failed || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool OnPath(const std::string& program) {
    const char* path = getenv("PATH");
    std::stringstream directories(path ? path : "");
    for (std::string directory; std::getline(directories, directory, ':');)
        if (!directory.empty() && access((directory + "/" + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

// Pillow's answer: a line "MODE WIDTH HEIGHT ASPECT_X ASPECT_Y PALETTE_BYTES", the palette's
// bytes, then the pixels.
static const char PngReader[] =
    "import sys\n"
    "from PIL import Image\n"
    "im = Image.open(sys.argv[1]); im.load()\n"
    "aspect = im.info.get('aspect', (0, 0))\n"
    "palette = bytes(im.getpalette()) if im.mode == 'P' else b''\n"
    "sys.stdout.buffer.write(('%s %d %d %d %d %d\\n' % (im.mode, im.width, im.height, aspect[0],"
    " aspect[1], len(palette))).encode() + palette + im.tobytes())\n";

PillowPng ReadWithPillow(const std::string& png, std::string& failure) {
    PillowPng back;
    if (RunProgram({"/usr/bin/python3", "-c", PngReader, png}, png + ".out", png + ".err") != 0) {
        failure = FileBytes(png + ".err");
        // On failure the picture keeps its width and height of 0.
        return back;
    }
    std::string bytes = FileBytes(png + ".out");
    // Only the first newline ends the header; palette and pixel bytes may hold the same value.
    size_t line_end = bytes.find('\n');
    std::istringstream line(bytes.substr(0, line_end));
    size_t palette_size = 0;
    line >> back.mode >> back.width >> back.height >> back.aspect_x >> back.aspect_y >> palette_size;
    // For a header "P 4 2 0 0 768" the next 768 bytes are the palette and the 8 after them the
    // pixels.
    auto rest = bytes.begin() + std::ptrdiff_t(line_end + 1);
    back.palette.assign(rest, rest + std::ptrdiff_t(palette_size));
    back.pixels.assign(rest + std::ptrdiff_t(palette_size), bytes.end());
    return back;
}
