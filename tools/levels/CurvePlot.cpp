/*
 * Turns per-level play results into a PNG by writing a CSV table and a gnuplot script into a fresh
 * temporary folder and running gnuplot on them as a child process. Draw controls the run: it makes
 * the folder, writes the table, asks Script for the commands, waits for the child and removes the
 * folder. The column order Draw writes must match the column numbers in the script's plot
 * commands. Failures come back as false with a message in the error argument.
 */
#include "CurvePlot.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

extern char** environ;

namespace Quillmoor::LevelTool {

namespace fs = std::filesystem;

namespace {

// A gnuplot string in single quotes, where only a doubled quote is special.
bool Quote(const fs::path& path, std::string& out) {
    const std::string text = path.string();
    // The script is read line by line, so a line break inside a name would cut the command in two;
    // such a path is refused and out is left untouched.
    if (text.find_first_of("\n\r") != std::string::npos) return false;
    out = "'";
    // A file named a'b becomes 'a''b'.
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    out += "'";
    return true;
}

}  // namespace

std::string CurvePlot::Script(const fs::path& data, const fs::path& png, std::string& error) {
    std::string dataText, pngText;
    if (!Quote(data, dataText) || !Quote(png, pngText)) {
        error = "a file name with a line break cannot be plotted";
        // An empty script is the failure sign that Draw tests for; a finished script always has
        // text.
        return {};
    }
    // Two panels on one picture: the time left with the wins above, the stars a player of the
    // bot's pace would earn below, on the same levels.
    return "set terminal pngcairo size 1400,900 font 'DejaVu Sans,11'\n"
           "set output " + pngText + "\n"
           "set datafile separator ','\n"
           "set multiplot\n"
           "set lmargin 10\n"
           "set rmargin 10\n"
           "set xtics 0,10\n"
           "set mxtics 10\n"
           "set grid xtics ytics\n"
           "set size 1,0.68\n"
           "set origin 0,0.32\n"
           "set title 'Difficulty curve: the bot over its seeds'\n"
           "set ylabel 'mean time left on a win (s)'\n"
           "set y2label 'wins (%)'\n"
           "set y2range [0:105]\n"
           "set ytics nomirror\n"
           "set y2tics 0,20,100\n"
           "set key outside bottom center horizontal\n"
           "plot " + dataText + " using 1:2 with linespoints lw 2 pt 7 ps 0.7 title 'mean time left', \\\n"
           "     '' using 1:3 axes x1y2 with lines lw 1 dt 2 title 'wins (%)'\n"
           "set size 1,0.32\n"
           "set origin 0,0\n"
           "unset title\n"
           "unset y2label\n"
           "unset y2tics\n"
           "set ytics mirror 0,1,3\n"
           "set yrange [0:3.2]\n"
           "set xlabel 'level'\n"
           "set ylabel 'mean stars'\n"
           "unset key\n"
           "plot " + dataText + " using 1:4 with linespoints lw 2 pt 7 ps 0.5 lc rgb '#c08000'\n"
           "unset multiplot\n";
}

bool CurvePlot::Draw(const std::vector<LevelSummary>& levels, const fs::path& png, std::string& error) {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char folderPattern[] = "/tmp/quillmoor-plot-XXXXXX";
    if (!::mkdtemp(folderPattern)) {
        error = std::string("cannot make a temporary folder: ") + std::strerror(errno);
        return false;
    }
    const fs::path folder = folderPattern;
    const fs::path data = folder / "curve.csv";
    const fs::path scriptFile = folder / "curve.gp";
    // Every return after this point calls it first. The error_code form keeps a failed removal
    // from throwing and hiding the real result.
    const auto cleanUp = [&folder] {
        std::error_code ec;
        fs::remove_all(folder, ec);
    };
    {
        // The inner block closes the stream, which puts the whole table on disk before gnuplot
        // opens it.
        std::ofstream out(data);
        // A level without plays gets no row, which also keeps the division from meeting zero. With
        // 3 wins in 4 plays the third column is 75.
        for (const LevelSummary& s : levels)
            if (s.plays > 0) out << s.level << ',' << s.meanTimeLeft << ',' << 100.0 * s.wins / s.plays << ',' << s.meanStars << '\n';
    }
    const std::string script = Script(data, png, error);
    if (script.empty()) {
        cleanUp();
        return false;
    }
    // The unnamed stream is closed at the end of this statement, so the script is complete before
    // the child starts.
    std::ofstream(scriptFile) << script;

    std::string program = "gnuplot";
    std::string scriptArg = scriptFile.string();
    // The argument array takes writable char pointers and must end in a null pointer; both strings
    // stay alive past the spawn call.
    char* argv[] = {program.data(), scriptArg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so the message is made from spawned and not
    // from errno.
    const int spawned = ::posix_spawnp(&pid, "gnuplot", nullptr, nullptr, argv, environ);
    if (spawned != 0) {
        error = "cannot run gnuplot (" + std::string(std::strerror(spawned)) + "); scripts/setup.sh installs it";
        cleanUp();
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended, in which case the wait is simply
    // repeated.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Only now, since gnuplot reads both files while it runs.
    cleanUp();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // Status 127 is the usual sign that a child was created but its program could not be
        // started.
        error = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "gnuplot is not installed; scripts/setup.sh installs it"
                                                               : "gnuplot failed drawing " + png.string();
        return false;
    }
    return true;
}

}  // namespace Quillmoor::LevelTool
