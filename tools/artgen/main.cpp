// The art and sound generator. Every picture and clip of the game is made here from the
// authored SVG drawings, the Noto Color Emoji font, espeak-ng and our own synthesis, the same
// bytes on every run.
//
//   quillmoor_artgen pictures --art DIR --out DIR --work DIR [--only PREFIXES] [--skip PREFIXES]
//   quillmoor_artgen sheet    --art DIR --out DIR --sheet FILE
//   quillmoor_artgen sfx      --out DIR [--only PREFIX]
//   quillmoor_artgen voices   --out DIR --work DIR [--only PREFIX]
//   quillmoor_artgen music    --out DIR --work DIR [--only PREFIX]
#include "tools/artgen/ContactSheet.h"
#include "tools/artgen/MusicComposer.h"
#include "tools/artgen/PictureMaker.h"
#include "tools/artgen/PictureManifest.h"
#include "tools/artgen/SfxBank.h"
#include "tools/artgen/VoiceMaker.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace Quillmoor::ArtGen;

constexpr const char* kEmojiLicence = "/usr/share/doc/fonts-noto-color-emoji/copyright";

// The command line after parsing. Keys are stored without their dashes; Get throws when an option
// is absent, so required options are checked only when a task asks for them.
struct Options {
    std::string task;
    std::map<std::string, std::string> values;

    std::string Get(const std::string& key) const
    {
        const auto it = values.find(key);
        if (it == values.end()) {
            throw std::runtime_error("missing --" + key);
        }
        return it->second;
    }
    std::string GetOr(const std::string& key, const std::string& fallback) const
    {
        const auto it = values.find(key);
        return it == values.end() ? fallback : it->second;
    }
};

// Expects the task first and then strict pairs of option and value: `sfx --out build --only bell`
// gives task "sfx" with out = "build" and only = "bell". A trailing option without a value throws,
// and a repeated option keeps its last value. Names are not checked here, so an unknown option is
// stored and ignored.
Options Parse(int argc, char** argv)
{
    Options options;
    if (argc < 2) {
        throw std::runtime_error("usage: quillmoor_artgen pictures|sheet|sfx|voices|music --out DIR ...");
    }
    options.task = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0 || i + 1 >= argc) {
            throw std::runtime_error("bad argument " + arg);
        }
        options.values[arg.substr(2)] = argv[++i];
    }
    return options;
}

// Splits at commas and drops empty pieces: "a,,b," gives "a" and "b", and empty text gives an
// empty list, which the callers read as no filter.
std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string::npos ? text.size() : comma;
        if (end > start) {
            parts.push_back(text.substr(start, end - start));
        }
        // Without a further comma `end` is the text's size, so this steps past it and ends the
        // loop.
        start = end + 1;
    }
    return parts;
}

bool StartsWithAny(const std::string& name, const std::vector<std::string>& prefixes)
{
    for (const std::string& prefix : prefixes) {
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        if (name.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

// Makes the pictures listed in pictures.txt, in list order. An empty `only` selects them all, and
// `skip` wins over `only` when a name matches both.
void MakePictures(const Options& options)
{
    const std::string artDir = options.Get("art");
    const std::string outDir = options.Get("out");
    const std::string workDir = options.Get("work");
    const std::vector<std::string> only = SplitList(options.GetOr("only", ""));
    const std::vector<std::string> skip = SplitList(options.GetOr("skip", ""));
    std::filesystem::create_directories(workDir);
    const auto entries = PictureManifest::Load((std::filesystem::path(artDir) / "pictures.txt").string());
    PictureMaker maker(artDir, outDir, workDir);
    bool anyEmoji = false;
    for (const PictureEntry& entry : entries) {
        if ((!only.empty() && !StartsWithAny(entry.name, only)) || StartsWithAny(entry.name, skip)) {
            continue;
        }
        maker.Make(entry);
        // Remembers whether this run made at least one picture from the emoji font, since the
        // font's licence then has to go out beside the icons.
        anyEmoji = anyEmoji || entry.source.rfind("emoji:", 0) == 0;
    }
    if (anyEmoji) {
        const auto licence = std::filesystem::path(outDir) / "FoodIcons" / "LICENSE-NotoColorEmoji.txt";
        // Overwriting lets a repeated run succeed where the copy would otherwise throw on an
        // existing file. The copy does not create folders, so FoodIcons must exist by now.
        std::filesystem::copy_file(kEmojiLicence, licence, std::filesystem::copy_options::overwrite_existing);
    }
}

// Takes the whole manifest: `only` and `skip` have no effect on the sheet.
void MakeSheet(const Options& options)
{
    const auto entries =
        PictureManifest::Load((std::filesystem::path(options.Get("art")) / "pictures.txt").string());
    ContactSheet::Make(entries, options.Get("out"), options.Get("sheet"));
}

}

// Parses the options, starts the SDL font and image libraries and hands over to one task. Failures
// travel as exceptions to the single handler at the end, which prints the message and returns 1,
// so a calling script can stop on the exit status.
int main(int argc, char** argv)
{
    try {
        const Options options = Parse(argc, argv);
        // Runs before the task is chosen, so the sound tasks also depend on the font library
        // starting.
        if (TTF_Init() != 0) {
            throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
        }
        IMG_Init(IMG_INIT_PNG);
        if (options.task == "pictures") {
            MakePictures(options);
        } else if (options.task == "sheet") {
            MakeSheet(options);
        } else if (options.task == "sfx") {
            SfxBank::MakeAll(options.Get("out"), options.GetOr("only", ""));
        } else if (options.task == "voices") {
            // Here `only` is passed on unsplit and is matched as one prefix: "Male" selects the
            // four male voices, but "Male_0,Male_1" selects none.
            VoiceMaker::MakeAll(options.Get("out"), options.Get("work"), options.GetOr("only", ""));
        } else if (options.task == "music") {
            MusicComposer::MakeAll(options.Get("out"), options.Get("work"), options.GetOr("only", ""));
        } else {
            throw std::runtime_error("unknown task " + options.task);
        }
        IMG_Quit();
        TTF_Quit();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quillmoor_artgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
