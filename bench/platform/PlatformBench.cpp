// Costs of the platform services on the game's hot paths: a durable preference write (every
// player-record update), a preference read (every record getter), parsing and writing a player
// record of about 4 KB, and a crash-safe profile write.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Crypto.h"
#include "engine/platform/Json.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Regex.h"

using namespace Velm;

namespace {

// The folder follows TMPDIR, so the device under test can be chosen when running.
class BenchFolder {
public:
    BenchFolder() {
        // mkdtemp replaces the six X characters in place with a unique ending, so the pattern has
        // to be a writable string and two runs at once get separate folders.
        std::string pattern = (std::filesystem::temp_directory_path() / "velm-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    // The error code overload keeps a failed removal from throwing out of the destructor. The
    // benchmarks declare the folder before the store, so the store is destroyed first and the
    // folder is removed after it.
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A player record of a player far into the game: about 4 KB of JSON.
std::string PlayerRecord() {
    Json record;
    record["SchemaVersion"] = 1;
    record["WalletUpdatedAt"] = 1709798702123;
    record["HasProgress"] = true;
    record["CurrentLevel"] = 160;
    record["TargetLevel"] = 160;
    record["TotalCoins"] = 48210;
    record["SoundValue"] = 0.8;
    record["MusicValue"] = 1.0;
    record["WatchedTutorial"] = 1;
    record["CurrentRewardIndex"] = 3;
    record["UserName"] = "Mary Jane";
    record["TimeOfLastReward"] = "2024:3:7:9:5:2";
    record["ListStarData"] = Json::array();
    // These 159 entries, a little over 20 characters each, make up most of the text. They stop one
    // short of the current level, and the stars cycle 2, 3, 1 from level 1 on.
    for (int level = 1; level < 160; ++level) record["ListStarData"].push_back({{"Level", level}, {"Star", 1 + level % 3}});
    record["ListPurchasedProduct"] = Json::array({"remove_ads"});
    record["CurrentSwapCount"] = 4;
    record["CurrentHammerCount"] = 2;
    record["CurrentCoolerCount"] = 7;
    record["CurrentDisruptorCount"] = 1;
    record["CurrentBasketCount"] = 0;
    return DumpJson(record);
}

void BM_PrefsSetStringDurable(benchmark::State& state) {
    Log::SetStderrLevel(LogLevel::Error);
    BenchFolder folder;
    PreferenceStore store(folder.Path() / "prefs.sqlite");
    std::string record = PlayerRecord();
    std::int64_t n = 0;
    for (auto _ : state) {
        // The second last character is the digit before the closing brace: the last field is a
        // one-digit number whether keys are sorted (WatchedTutorial) or kept in order of insertion
        // (CurrentBasketCount). Replacing it keeps the JSON valid and its length unchanged.
        record[record.size() - 2] = static_cast<char>('0' + n++ % 10);  // a different value each time
        benchmark::DoNotOptimize(store.SetString("QUILLMOOR_PLAYER_DATA", record));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(record.size()));
    // The label shows which storage was timed, since figures from memory would otherwise pass for
    // those of a durable write.
    state.SetLabel(store.IsPersistent() ? "on disk" : "IN MEMORY (file failed)");
}
BENCHMARK(BM_PrefsSetStringDurable)->Unit(benchmark::kMicrosecond);

void BM_PrefsGetString(benchmark::State& state) {
    BenchFolder folder;
    PreferenceStore store(folder.Path() / "prefs.sqlite");
    store.SetString("QUILLMOOR_PLAYER_DATA", PlayerRecord());
    // The other keys make the read find its record among 51 entries instead of in a store holding
    // just one.
    for (int i = 0; i < 50; ++i) store.SetString("other-" + std::to_string(i), "value");
    for (auto _ : state) benchmark::DoNotOptimize(store.GetString("QUILLMOOR_PLAYER_DATA"));
}
BENCHMARK(BM_PrefsGetString)->Unit(benchmark::kMicrosecond);

void BM_PrefsSave(benchmark::State& state) {
    BenchFolder folder;
    PreferenceStore store(folder.Path() / "prefs.sqlite");
    const std::string record = PlayerRecord();
    for (auto _ : state) {
        // The write before each save is kept off the clock, so the figure covers Save alone.
        // Unlike in the durable write benchmark, the record is the same each time.
        state.PauseTiming();
        store.SetString("QUILLMOOR_PLAYER_DATA", record);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.Save());
    }
}
BENCHMARK(BM_PrefsSave)->Unit(benchmark::kMicrosecond);

void BM_JsonParsePlayerRecord(benchmark::State& state) {
    const std::string record = PlayerRecord();
    for (auto _ : state) benchmark::DoNotOptimize(ParseJson(record));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(record.size()));
    state.SetLabel(std::to_string(record.size()) + " bytes");
}
BENCHMARK(BM_JsonParsePlayerRecord)->Unit(benchmark::kMicrosecond);

void BM_JsonDumpPlayerRecord(benchmark::State& state) {
    // The result is dereferenced unchecked, which relies on DumpJson's own text parsing again.
    // Parsing once before the loop leaves only the writing to be timed.
    const Json record = *ParseJson(PlayerRecord());
    for (auto _ : state) benchmark::DoNotOptimize(DumpJson(record));
}
BENCHMARK(BM_JsonDumpPlayerRecord)->Unit(benchmark::kMicrosecond);

void BM_AtomicFileWritePlayerRecord(benchmark::State& state) {
    BenchFolder folder;
    const std::filesystem::path path = folder.Path() / "profile.json";
    const std::string record = PlayerRecord();
    // The path stays the same, so the first pass creates the file and each later one replaces the
    // record written before it.
    for (auto _ : state) benchmark::DoNotOptimize(AtomicFile::Write(path, record));
}
BENCHMARK(BM_AtomicFileWritePlayerRecord)->Unit(benchmark::kMicrosecond);

void BM_Sha256PlayerRecord(benchmark::State& state) {
    const std::string record = PlayerRecord();
    for (auto _ : state) benchmark::DoNotOptimize(Crypto::Sha256HexUpper(record));
}
BENCHMARK(BM_Sha256PlayerRecord)->Unit(benchmark::kMicrosecond);

void BM_RegexNameCheck(benchmark::State& state) {
    // The pattern is built once outside the loop, so only matching is timed. In "Mary Jane" the M
    // takes the first class and the other eight characters the second, the space through \s; the
    // anchors make the match cover the whole name.
    const Regex name(R"(^[A-z][A-z|\.|\s]+$)");
    for (auto _ : state) benchmark::DoNotOptimize(name.IsMatch("Mary Jane"));
}
BENCHMARK(BM_RegexNameCheck);

}  // namespace

BENCHMARK_MAIN();
