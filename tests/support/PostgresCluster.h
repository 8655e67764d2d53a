#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "support/ChildProcess.h"

namespace VelmTest {

// A throw-away PostgreSQL cluster for one test process: initdb into a temporary folder and a
// server listening only on a unix socket in that folder. initdb refuses to run as root, so as
// root the server runs as the "postgres" user that Debian's package creates (or "nobody").
class PostgresCluster {
public:
    // The process's cluster, started on first use; null when the server binaries are missing
    // (SkipReason() then says why).
    static PostgresCluster* Shared() {
        static std::unique_ptr<PostgresCluster> cluster = [] {
            std::string reason;
            const std::string bin = FindBinDir(reason);
            if (bin.empty()) {
                SkipReasonText() = reason;
                return std::unique_ptr<PostgresCluster>();
            }
            return std::unique_ptr<PostgresCluster>(new PostgresCluster(bin));
        }();
        return cluster.get();
    }
    static const std::string& SkipReason() { return SkipReasonText(); }

    ~PostgresCluster() {
        ChildProcess::Run(AsOwner({bin_ + "/pg_ctl", "-D", data_, "-m", "immediate", "-w", "stop"}));
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
        if (reaperPipe_ >= 0) ::close(reaperPipe_);
    }

    // A new, empty database; its connection URI.
    std::string CreateDatabase() {
        const std::string name = "board" + std::to_string(++databases_);
        std::string output;
        if (ChildProcess::Run({bin_ + "/createdb", "-h", root_, "-p", kPort, "-U", kUser, name}, &output) != 0)
            throw std::runtime_error("createdb failed: " + output);
        return Uri(name);
    }
    std::string Uri(const std::string& database) const {
        return "postgresql://" + std::string(kUser) + "@/" + database + "?host=" + root_ + "&port=" + kPort;
    }

private:
    static constexpr const char* kUser = "quillmoor";
    static constexpr const char* kPort = "5432";

    static std::string& SkipReasonText() {
        static std::string reason;
        return reason;
    }

    static std::string FindBinDir(std::string& reason) {
        if (const char* dir = std::getenv("QUILLMOOR_PG_BINDIR"))
            if (std::filesystem::exists(std::filesystem::path(dir) / "initdb")) return dir;
        std::string best;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
            const auto bin = entry.path() / "bin";
            if (std::filesystem::exists(bin / "initdb") && std::filesystem::exists(bin / "pg_ctl") &&
                bin.string() > best)
                best = bin.string();
        }
        if (best.empty())
            reason = "PostgreSQL server binaries (initdb, pg_ctl) not found below /usr/lib/postgresql; "
                     "scripts/setup.sh installs the postgresql package";
        return best;
    }

    explicit PostgresCluster(std::string bin) : bin_(std::move(bin)) {
        std::string pattern = "/tmp/quillmoor-pg-XXXXXX";
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        data_ = root_ + "/data";
        if (::geteuid() == 0) {
            const passwd* user = ::getpwnam("postgres");
            if (!user) user = ::getpwnam("nobody");
            if (!user) throw std::runtime_error("no unprivileged user to run PostgreSQL as");
            owner_ = user->pw_name;
            if (::chown(root_.c_str(), user->pw_uid, user->pw_gid) != 0) throw std::runtime_error("chown failed");
        }
        std::string output;
        if (ChildProcess::Run(AsOwner({bin_ + "/initdb", "-D", data_, "-U", kUser, "--auth=trust", "-E", "UTF8",
                                       "--no-locale", "-N"}),
                              &output) != 0)
            throw std::runtime_error("initdb failed: " + output);
        const std::string serverOptions = std::string("-k ") + root_ + " -c listen_addresses='' -p " + kPort +
                                          " -c max_connections=400 -c fsync=off";
        if (ChildProcess::Run(AsOwner({bin_ + "/pg_ctl", "-D", data_, "-l", root_ + "/server.log", "-o",
                                       serverOptions, "-w", "-t", "60", "start"}),
                              &output) != 0)
            throw std::runtime_error("pg_ctl start failed: " + output);
        StartReaper();
    }

    // The server runs detached, so a test process that crashes would leave it behind. A small
    // child waits on a pipe only this process holds open; when it reads the end of the pipe, the
    // test process is gone and it stops the server and removes the folder.
    void StartReaper() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        const std::vector<std::string> stop = AsOwner({bin_ + "/pg_ctl", "-D", data_, "-m", "immediate", "-w", "stop"});
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[1]);
            char byte;
            while (::read(fds[0], &byte, 1) > 0) {
            }
            if (::fork() == 0) {
                std::vector<char*> args;
                for (const auto& arg : stop) args.push_back(const_cast<char*>(arg.c_str()));
                args.push_back(nullptr);
                const int devnull = ::open("/dev/null", O_WRONLY);
                ::dup2(devnull, 1);
                ::dup2(devnull, 2);
                ::execvp(args[0], args.data());
                ::_exit(127);
            }
            int status = 0;
            ::wait(&status);
            std::error_code ignored;
            std::filesystem::remove_all(root_, ignored);
            ::_exit(0);
        }
        ::close(fds[0]);
        reaperPipe_ = fds[1];
    }

    std::vector<std::string> AsOwner(std::vector<std::string> argv) const {
        if (owner_.empty()) return argv;
        std::string runuser = "runuser";
        for (const char* path : {"/usr/sbin/runuser", "/sbin/runuser"})
            if (std::filesystem::exists(path)) runuser = path;
        argv.insert(argv.begin(), {runuser, "-u", owner_, "--"});
        return argv;
    }

    std::string bin_;
    std::string root_;
    std::string data_;
    std::string owner_;
    int databases_ = 0;
    int reaperPipe_ = -1;
};

}  // namespace VelmTest
