// The leaderboard service's configuration: the input is a configuration file, and also, split at
// line feeds, a command line. Accepted options are within their ranges, and options written back
// as a file read the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "service/ServiceOptions.h"

using Quillmoor::LeaderboardService::ServiceOptions;

namespace {

// Feeds the same text to ServiceOptions::Parse in two ways: through a scratch service.conf named
// by "--config", and directly as arguments. Options accepted either way go through the same range
// checks, and a refusal must come with an error text. Only options from the file route are also
// written back and compared field by field after a second read. The file route runs first, so the
// scratch file has been written by the time an argument list names it.
void CheckRanges(const ServiceOptions& options) {
    QUILLMOOR_FUZZ_CHECK(options.port >= 0 && options.port <= 65535, "the port is a port");
    QUILLMOOR_FUZZ_CHECK(options.threads >= 1 && options.threads <= 1024, "the thread count is within its range");
    QUILLMOOR_FUZZ_CHECK(!options.readCode.empty() && !options.writeCode.empty(), "both codes are set");
    QUILLMOOR_FUZZ_CHECK(options.readCode != options.writeCode, "the codes differ");
    QUILLMOOR_FUZZ_CHECK(!options.host.empty(), "there is a host to listen on");
}

// Each call writes to the same path, so the configuration written back takes the place of the
// input's own text.
std::optional<ServiceOptions> FromFile(const std::string& text, std::string& error) {
    const std::filesystem::path file = QuillmoorFuzz::ScratchFolder() / "service.conf";
    QuillmoorFuzz::WriteBytes(file, text);
    return ServiceOptions::Parse({"--config", file.string()}, error);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuillmoorFuzz::PrepareProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(QuillmoorFuzz::Text(data, size));
    std::string error;
    if (const std::optional<ServiceOptions> options = FromFile(text, error)) {
        CheckRanges(*options);
        // The brackets keep colons inside the host, as in an IPv6 address, apart from the one
        // before the port: host ::1 and port 80 give [::1]:80.
        const std::string written = "listen = [" + options->host + "]:" + std::to_string(options->port) +
                                    "\nstore = " + options->store + "\nread-code = " + options->readCode +
                                    "\nwrite-code = " + options->writeCode + "\nthreads = " + std::to_string(options->threads) + "\n";
        const std::optional<ServiceOptions> again = FromFile(written, error);
        QUILLMOOR_FUZZ_CHECK(again, "options written as a file are accepted");
        QUILLMOOR_FUZZ_CHECK(again->host == options->host && again->port == options->port && again->store == options->store &&
                                 again->readCode == options->readCode && again->writeCode == options->writeCode &&
                                 again->threads == options->threads,
                             "options written as a file read the same");
    } else {
        QUILLMOOR_FUZZ_CHECK(!error.empty(), "a refused configuration says why");
    }

    std::vector<std::string> args;
    // The bound is <= so that an empty last line counts: "a" and a line feed give "a" and "", and
    // an empty text gives one empty argument. When no line feed is left, min turns npos into the
    // text's size, and the next start lies past it, which ends the loop.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        args.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // A "--config" among them names a file: only the harness's own.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--config") args[i + 1] = (QuillmoorFuzz::ScratchFolder() / "service.conf").string();
    // The file route may have left its message here, which would let a refusal without a reason
    // pass the check below.
    error.clear();
    if (const std::optional<ServiceOptions> options = ServiceOptions::Parse(args, error))
        CheckRanges(*options);
    else
        QUILLMOOR_FUZZ_CHECK(!error.empty(), "a refused command line says why");
    return 0;
}
