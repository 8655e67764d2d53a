// quillmoor-leaderboard: the game's leaderboard service. See LeaderboardServer.h for what it
// speaks and ServiceOptions.h for how it is configured.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "service/LeaderboardServer.h"
#include "service/LeaderboardStore.h"
#include "service/ServiceOptions.h"

using namespace Quillmoor::LeaderboardService;

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(ServiceOptions::Usage(), stdout);
        return 0;
    }
    std::string error;
    const auto options = ServiceOptions::Parse(args, error);
    if (!options) {
        std::fprintf(stderr, "quillmoor-leaderboard: %s\n%s", error.c_str(), ServiceOptions::Usage());
        return 2;
    }

    // SIGTERM and SIGINT are taken by one thread with sigwait; every thread started after this
    // inherits the mask, so no worker is ever interrupted.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    auto store = LeaderboardStore::Open(options->store, static_cast<std::size_t>(options->threads), error);
    if (!store) {
        Velm::Log::Error("cannot open the store " + LeaderboardStore::Describe(options->store) + ": " + error);
        return 1;
    }
    LeaderboardServer server(*options, std::move(store));
    if (!server.Bind(error)) {
        Velm::Log::Error(error);
        return 1;
    }

    std::atomic<bool> running{true};
    std::thread waiter([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        if (running) Velm::Log::Info(std::string("stopping on ") + (received == SIGINT ? "SIGINT" : "SIGTERM"));
        server.Stop();
    });

    Velm::Log::Info("store " + LeaderboardStore::Describe(options->store) + ", " + std::to_string(options->threads) +
                    " worker threads");
    Velm::Log::Info("listening on " + options->host + ":" + std::to_string(server.Port()));
    server.Run();
    running = false;
    // Run() also ends when listening fails; wake the waiter so that it can be joined.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    Velm::Log::Info("stopped");
    return 0;
}
