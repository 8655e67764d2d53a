// Checks the generated pictures and clips in the resource root: every name the game loads is
// there, pictures have their sizes and transparency, food pictures are told apart at board
// size, clips decode with sane lengths and levels, music loops join without a click, and the
// generator makes the same bytes again.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// posix_spawn takes the child's environment as an argument, so RunTool hands on this one and the
// tool sees the same variables as the test process.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The foods, in the order of the food enumeration; each one's picture is FoodIcons/<name>.
const std::vector<std::string> kFoods = {
    "Apple", "Banana", "Blueberry", "Strawberry", "Mango", "Cherry", "Coconut", "Orange",
    "Grapes", "DragonFruit", "Pear", "Kiwi", "Lemon", "Lime", "Papaya", "Peach", "Pineapple",
    "Pomegranate", "Raspberry", "Starfruit", "Watermelon", "Croissant", "FrenchFries",
    "FriedChicken", "GreekSalad", "GrilledSteak", "HotDog", "IceCream", "Pancake", "Pizza",
    "RoastHam", "Sandwich", "Spaghetti", "SteamedRice", "Sushi", "Taco", "VegetableSoup"};

// Names without folder or extension: the tests put "Audio/Sfx/" in front, and FindClip tries the
// extensions.
const std::vector<std::string> kEffects = {
    "button", "countStar", "collectCoin", "selectFood", "mergeFoods", "frozenBreak",
    "decayDisable", "foodDecay", "bombDisable", "bombExplode", "selectRainbow", "foodServed",
    "questComplete", "rowSpawn", "payout", "levelCompleted", "levelFailed", "rewarded"};

struct ExpectedPicture {
    // Path below the resource root without ".png", such as "UI/Coin".
    std::string name;
    int width;
    int height;
    bool clearCorners;  // an icon or sprite: its four corner pixels are fully transparent
};

// The fixed table holds the one-off pictures; the loops below add the numbered families and one
// picture for each food, so a new entry in kFoods is checked without touching the table.
std::vector<ExpectedPicture> ExpectedPictures()
{
    std::vector<ExpectedPicture> pictures = {
        {"Board/Cell", 128, 128, true}, {"Board/BorderStraight", 128, 40, false},
        {"Board/BorderCorner", 40, 40, false}, {"Tray/Slot", 128, 128, true}, {"Tray/Bar", 960, 176, true},
        {"Hazards/Ice", 128, 128, true}, {"Hazards/Bomb", 128, 128, true}, {"Hazards/Rainbow", 128, 128, true},
        {"Boosters/Hammer", 256, 256, true}, {"Boosters/Spray", 256, 256, true}, {"Boosters/Wrench", 256, 256, true},
        {"Boosters/IconSwap", 128, 128, true}, {"Boosters/IconHammer", 128, 128, true},
        {"Boosters/IconCooler", 128, 128, true}, {"Boosters/IconDisruptor", 128, 128, true},
        {"Boosters/IconBasket", 128, 128, true},
        {"UI/Coin", 128, 128, true}, {"UI/Star", 128, 128, true}, {"UI/StarCover", 128, 128, true},
        {"UI/ButtonGreen", 240, 120, true}, {"UI/ButtonBlue", 240, 120, true}, {"UI/ButtonRed", 240, 120, true},
        {"UI/ButtonYellow", 240, 120, true}, {"UI/ButtonGrey", 240, 120, true},
        {"UI/Panel", 256, 256, true}, {"UI/PanelDark", 256, 256, true}, {"UI/Badge", 64, 64, true},
        {"UI/SliderTrack", 256, 48, true}, {"UI/SliderFill", 256, 48, true}, {"UI/SliderKnob", 80, 80, true},
        {"UI/SoundOn", 128, 128, true}, {"UI/SoundOff", 128, 128, true}, {"UI/MusicOn", 128, 128, true},
        {"UI/MusicOff", 128, 128, true}, {"UI/Hand", 128, 128, true}, {"UI/Ring", 256, 256, true},
        {"UI/Lock", 128, 128, true}, {"UI/Close", 128, 128, true}, {"UI/Settings", 128, 128, true},
        {"UI/Home", 128, 128, true}, {"UI/Replay", 128, 128, true}, {"UI/Next", 128, 128, true},
        {"UI/Play", 128, 128, true}, {"UI/Trophy", 128, 128, true}, {"UI/Gift", 128, 128, true},
        {"UI/Shop", 128, 128, true}, {"UI/Plus", 96, 96, true}, {"UI/Check", 128, 128, true},
        {"UI/Clock", 128, 128, true}, {"UI/Progress", 512, 64, true}, {"UI/White", 16, 16, false},
        {"UI/Toast", 384, 112, true},
        {"Particles/Sparkle", 64, 64, true}, {"Particles/Puff", 64, 64, true}, {"Particles/Shard", 64, 64, true},
        {"Particles/Flame", 64, 64, true}, {"Particles/Confetti", 64, 64, true},
        {"Backgrounds/Board_0", 1080, 1920, false}, {"Backgrounds/Board_1", 1080, 1920, false},
        {"Backgrounds/Board_2", 1080, 1920, false}, {"Backgrounds/Home", 1080, 1920, false},
        {"Backgrounds/Map", 1080, 1920, false},
        {"Map/Stop", 160, 160, true}, {"Map/StopLocked", 160, 160, true}, {"Map/StopCurrent", 160, 160, true},
        {"Map/Connector", 64, 32, true}, {"Map/Island_0", 512, 384, true}, {"Map/Island_1", 512, 384, true},
        {"Map/Island_2", 512, 384, true},
        {"Daily/Card", 220, 280, true}, {"Daily/CardToday", 220, 280, true}, {"Daily/Claimed", 128, 128, true},
        {"Daily/Chest", 256, 256, true},
        {"Shop/stack", 256, 256, true}, {"Shop/pouch", 256, 256, true}, {"Shop/vault", 256, 256, true},
        {"Shop/chest", 256, 256, true}, {"Shop/reserve", 256, 256, true},
        {"Title/Title", 1024, 512, true}, {"icon", 512, 512, true},
    };
    for (int i = 0; i < 6; ++i) {
        pictures.push_back({"Hazards/Decay_" + std::to_string(i), 128, 128, true});
    }
    for (int i = 0; i < 4; ++i) {
        pictures.push_back({"Hazards/BombFuse_" + std::to_string(i), 64, 64, true});
    }
    // Looks count from 1 but their frames from 0, so this runs from "Customers/Look1/Idle_0" to
    // "Customers/Look6/Wave_5": six looks of 4 + 6 frames, 60 pictures.
    for (int look = 1; look <= 6; ++look) {
        const std::string base = "Customers/Look" + std::to_string(look) + "/";
        for (int i = 0; i < 4; ++i) {
            pictures.push_back({base + "Idle_" + std::to_string(i), 256, 320, true});
        }
        for (int i = 0; i < 6; ++i) {
            pictures.push_back({base + "Wave_" + std::to_string(i), 256, 320, true});
        }
    }
    for (const std::string& food : kFoods) {
        pictures.push_back({"FoodIcons/" + food, 128, 128, true});
    }
    return pictures;
}

fs::path ResourceRoot()
{
    // A variable that is set but empty counts as unset, so the folder fixed at build time is used
    // instead of an empty path.
    if (const char* env = std::getenv("QUILLMOOR_RESOURCE_ROOT"); env != nullptr && *env != '\0') {
        return env;
    }
    return QUILLMOOR_RESOURCE_ROOT_DIR;
}

// Lets a Surface free itself on each way out of a test, including the early return of a failed
// ASSERT.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Loads a PNG as RGBA32; null when the file is missing or broken.
Surface LoadRgba(const fs::path& path, bool* hadAlpha = nullptr)
{
    Surface loaded(IMG_Load(path.string().c_str()));
    if (!loaded) {
        return nullptr;
    }
    // This has to be read before the conversion below: an RGBA32 surface has an alpha channel
    // whatever the file held. When loading fails, the caller's flag keeps its old value.
    if (hadAlpha != nullptr) {
        *hadAlpha = SDL_ISPIXELFORMAT_ALPHA(loaded->format->format) != 0;
    }
    // The conversion makes a second surface, which the caller owns; the one from the file is freed
    // on return.
    return Surface(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

// Expects an RGBA32 surface, whose bytes lie in the order R, G, B, A on any machine, so [3] is the
// alpha. Rows are stepped by pitch because they may be padded: with a pitch of 512, pixel (2, 1)
// starts at byte 512 + 8 = 520. The coordinates are not checked against the size.
const std::uint8_t* Pixel(const SDL_Surface* s, int x, int y)
{
    return static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch + x * 4;
}

// Premultiplied RGBA averaged over square blocks, as the board shows a piece at about 64 px.
std::vector<float> BoardSize(const SDL_Surface* s, int size)
{
    std::vector<float> out(static_cast<std::size_t>(size) * size * 4, 0.0f);
    // A 128-pixel picture at size 64 gives blocks of 2 x 2 pixels. Only the width is used, so the
    // picture must be at least as tall as size * block, and columns left over by an uneven
    // division would be ignored.
    const int block = s->w / size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int j = 0; j < block; ++j) {
                for (int i = 0; i < block; ++i) {
                    const std::uint8_t* p = Pixel(s, x * block + i, y * block + j);
                    // Weighting colour by alpha keeps the hidden colour of transparent pixels out
                    // of the comparison: a red of 200 adds 40 at alpha 51 and nothing at alpha 0.
                    const float a = static_cast<float>(p[3]) / 255.0f;
                    for (int c = 0; c < 3; ++c) {
                        acc[c] += static_cast<float>(p[c]) * a;
                    }
                    // Alpha is summed unweighted on the same 0..255 scale, so a difference in
                    // outline counts alongside a difference in colour.
                    acc[3] += static_cast<float>(p[3]);
                }
            }
            for (int c = 0; c < 4; ++c) {
                out[(static_cast<std::size_t>(y) * size + x) * 4 + c] = acc[c] / static_cast<float>(block * block);
            }
        }
    }
    return out;
}

std::string ReadFile(const fs::path& path)
{
    // Binary mode keeps the bytes as they are for comparing. A file that cannot be opened gives an
    // empty string, not an error, so callers have to test for that.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a program to its end and returns its exit status, or -1 when it could not be started or was
// ended by a signal. No shell is involved, so arguments need no quoting, but argv[0] must be a
// path because PATH is not searched.
int RunTool(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    // The pointers borrow the strings in argv, which outlive the call.
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    // The argument list has no length of its own; the null pointer marks its end.
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    // Waiting here means the tool has finished writing before the caller looks at its files.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A decoded clip as 16-bit stereo samples at the mixer's rate.
struct Clip {
    // Left and right samples alternate, so frame f holds samples[f * 2] and samples[f * 2 + 1].
    std::vector<std::int16_t> samples;
    // Divides by two channels and then by the rate: 88200 samples are one second. This holds only
    // for a mixer opened with the values in SetUpTestSuite.
    double Seconds() const { return static_cast<double>(samples.size()) / 2.0 / 44100.0; }
    double PeakDb() const
    {
        // Starting at 1 keeps the logarithm finite for a silent clip, which reads about -90 dB.
        int peak = 1;
        for (const std::int16_t s : samples) {
            // The sample is widened first because the absolute value of -32768 does not fit in 16
            // bits.
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        // Full scale is 0 dB and lower levels are negative: a peak of 16384 gives about -6.
        return 20.0 * std::log10(peak / 32768.0);
    }
    double RmsDb() const
    {
        double sum = 0.0;
        for (const std::int16_t s : samples) {
            sum += static_cast<double>(s) * s;
        }
        // The mean is already a square, hence 10 and not 20 before the logarithm, and a squared
        // full scale below it. The floor of 1e-9 keeps silence finite, at about -180 dB.
        return 10.0 * std::log10(std::max(1e-9, sum / static_cast<double>(samples.size())) / (32768.0 * 32768.0));
    }
    // Slides a window over the clip and reports its loudest position, so a short sound with a long
    // quiet tail is judged by its loud part, unlike in RmsDb.
    double LoudestWindowDb() const
    {
        // 44100 / 20 is 2205 frames, or 50 ms; times two channels that makes 4410 samples.
        const std::size_t window = 44100 / 20 * 2;
        double best = 1e-9;
        double sum = 0.0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            sum += static_cast<double>(samples[i]) * samples[i];
            if (i >= window) {
                // Dropping the sample that leaves the window saves summing it again at each step.
                // The squares are whole numbers and their sum stays far below 2^53, so the running
                // total is exact and does not drift.
                sum -= static_cast<double>(samples[i - window]) * samples[i - window];
            }
            // Until the window is full, the sum is divided by the samples seen so far, so a clip
            // shorter than 50 ms still gets a level.
            best = std::max(best, sum / static_cast<double>(std::min(window, i + 1)));
        }
        return 10.0 * std::log10(best / (32768.0 * 32768.0));
    }
};

class GeneratedAssets : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        IMG_Init(IMG_INIT_PNG);
        Mix_Init(MIX_INIT_OGG);
        // Must come before any Decode: Mix_LoadWAV converts each clip to the format of the opened
        // device. Clip's arithmetic and the cast in Decode rest on these values, so a change of
        // rate, sample format or channels has to be made there too.
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite()
    {
        Mix_CloseAudio();
        Mix_Quit();
        IMG_Quit();
        SDL_Quit();
    }

    // Finds "<name>.ogg" or "<name>.wav" below the resource root, as the game resolves a clip.
    static fs::path FindClip(const std::string& name)
    {
        // The order matters when both files exist: the .ogg wins.
        for (const char* extension : {".ogg", ".wav"}) {
            const fs::path candidate = ResourceRoot() / (name + extension);
            if (fs::exists(candidate)) {
                return candidate;
            }
        }
        // An empty path stands for "not found"; the voices test relies on it to end its loop.
        return {};
    }

    static bool Decode(const fs::path& path, Clip& clip)
    {
        Mix_Chunk* chunk = Mix_LoadWAV(path.string().c_str());
        if (chunk == nullptr) {
            return false;
        }
        // The samples are copied out so that the chunk can be freed here and the clip does not
        // depend on the mixer.
        const auto* data = reinterpret_cast<const std::int16_t*>(chunk->abuf);
        // alen counts bytes and a sample takes two, so 400 bytes are 200 samples, or 100 stereo
        // frames.
        clip.samples.assign(data, data + chunk->alen / 2);
        Mix_FreeChunk(chunk);
        return true;
    }
};

TEST_F(GeneratedAssets, EveryPictureHasItsSizeAndTransparency)
{
    for (const ExpectedPicture& picture : ExpectedPictures()) {
        SCOPED_TRACE(picture.name);
        bool hadAlpha = false;
        const Surface s = LoadRgba(ResourceRoot() / (picture.name + ".png"), &hadAlpha);
        // An ASSERT, because the checks below read through the pointer; it ends the test at the
        // first missing picture, while the EXPECTs let the remaining checks go on.
        ASSERT_TRUE(s) << "missing or unreadable picture";
        EXPECT_TRUE(hadAlpha) << "not stored with an alpha channel";
        EXPECT_EQ(s->w, picture.width);
        EXPECT_EQ(s->h, picture.height);
        if (picture.clearCorners) {
            for (const auto& [x, y] : {std::pair{0, 0}, std::pair{s->w - 1, 0}, std::pair{0, s->h - 1},
                                       std::pair{s->w - 1, s->h - 1}}) {
                EXPECT_EQ(Pixel(s.get(), x, y)[3], 0) << "corner " << x << "," << y << " is not transparent";
            }
        }
        // Nothing is blank: a good part of the picture is drawn.
        long drawn = 0;
        for (int y = 0; y < s->h; ++y) {
            for (int x = 0; x < s->w; ++x) {
                drawn += Pixel(s.get(), x, y)[3] > 128 ? 1 : 0;
            }
        }
        // Counts pixels more than about half opaque and wants over a twentieth of the area: 128 x
        // 128 / 20 is 819, so at least 820 pixels.
        EXPECT_GT(drawn, static_cast<long>(s->w) * s->h / 20) << "picture is almost empty";
    }
}

TEST_F(GeneratedAssets, FoodPicturesFillTheirSquareAndLeaveTheBorderClear)
{
    for (const std::string& food : kFoods) {
        SCOPED_TRACE(food);
        const Surface s = LoadRgba(ResourceRoot() / "FoodIcons" / (food + ".png"));
        ASSERT_TRUE(s);
        // The box starts inside out, so the first pixel found sets all four sides. If none is
        // found it stays that way and the span below comes out negative, which fails the check.
        int x0 = s->w;
        int y0 = s->h;
        int x1 = -1;
        int y1 = -1;
        for (int y = 0; y < s->h; ++y) {
            for (int x = 0; x < s->w; ++x) {
                // Faint edge pixels and soft shadows, at alpha 64 or less, do not stretch the box.
                if (Pixel(s.get(), x, y)[3] > 64) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
            }
        }
        // The drawing spans most of the square one way and keeps off the very edge.
        EXPECT_GE(std::max(x1 - x0, y1 - y0) + 1, 100);
        // With the next check this keeps a 128-pixel drawing within 1..126, one free pixel on each
        // side. The width serves as the limit for y as well, since these pictures are square.
        EXPECT_GE(std::min(x0, y0), 1);
        EXPECT_LE(std::max(x1, y1), s->w - 2);
    }
    EXPECT_TRUE(fs::exists(ResourceRoot() / "FoodIcons" / "LICENSE-NotoColorEmoji.txt"));
}

TEST_F(GeneratedAssets, NoTwoFoodPicturesLookAlikeAtBoardSize)
{
    constexpr int kBoard = 64;
    // Mean absolute difference per channel (0..255) below which two pieces would be confused.
    constexpr double kThreshold = 18.0;
    // Kept in the order of kFoods, so the same index finds the name for the message.
    std::vector<std::vector<float>> small;
    for (const std::string& food : kFoods) {
        const Surface s = LoadRgba(ResourceRoot() / "FoodIcons" / (food + ".png"));
        ASSERT_TRUE(s) << food;
        // BoardSize works in whole blocks, so a width that 64 does not divide would lose its
        // right-hand columns.
        ASSERT_EQ(s->w % kBoard, 0) << food;
        small.push_back(BoardSize(s.get(), kBoard));
    }
    // Only the closest pair is kept: if it clears the threshold the others do too, and a failure
    // names the worst case. The 37 foods make 666 pairs, each compared once.
    double closest = 1e9;
    std::string closestPair;
    for (std::size_t a = 0; a < small.size(); ++a) {
        for (std::size_t b = a + 1; b < small.size(); ++b) {
            double sum = 0.0;
            for (std::size_t i = 0; i < small[a].size(); ++i) {
                sum += std::fabs(small[a][i] - small[b][i]);
            }
            // Averages over all values, transparent surroundings included, where both pictures are
            // 0. Two pictures that differ by 72 in a quarter of the values and agree elsewhere
            // score 18, which is still too close.
            const double mean = sum / static_cast<double>(small[a].size());
            if (mean < closest) {
                closest = mean;
                closestPair = kFoods[a] + " and " + kFoods[b];
            }
        }
    }
    EXPECT_GT(closest, kThreshold) << "closest pair: " << closestPair;
}

TEST_F(GeneratedAssets, EveryEffectClipResolvesAndIsShortAndUnclipped)
{
    for (const std::string& name : kEffects) {
        SCOPED_TRACE(name);
        const fs::path path = FindClip("Audio/Sfx/" + name);
        ASSERT_FALSE(path.empty()) << "no clip";
        Clip clip;
        ASSERT_TRUE(Decode(path, clip)) << Mix_GetError();
        EXPECT_GT(clip.Seconds(), 0.05);
        EXPECT_LT(clip.Seconds(), 3.0);
        // A peak of -0.5 dB is about 94% of full scale, so a clip that reaches the limit of its 16
        // bits fails.
        EXPECT_LT(clip.PeakDb(), -0.5);
        EXPECT_GT(clip.LoudestWindowDb(), -20.0) << "too quiet to hear over the music";
    }
}

TEST_F(GeneratedAssets, ThereAreAtLeastThreeVoicesOfEachSex)
{
    for (const std::string sex : {"Male", "Female"}) {
        int found = 0;
        // Counts up from 0 and stops at the first number without a clip, so the numbering must
        // have no gaps: with 0, 1 and 3 present, only two are found.
        for (int i = 0; !FindClip("Audio/Voices/" + sex + "_" + std::to_string(i)).empty(); ++i) {
            SCOPED_TRACE(sex + std::to_string(i));
            Clip clip;
            ASSERT_TRUE(Decode(FindClip("Audio/Voices/" + sex + "_" + std::to_string(i)), clip));
            EXPECT_GT(clip.Seconds(), 0.2);
            EXPECT_LT(clip.Seconds(), 2.5);
            EXPECT_LT(clip.PeakDb(), -0.5);
            EXPECT_GT(clip.RmsDb(), -30.0);
            ++found;
        }
        EXPECT_GE(found, 3) << sex;
    }
}

TEST_F(GeneratedAssets, MusicLoopsAreLongSeamlessAndSitUnderTheEffects)
{
    std::vector<double> effectLevels;
    for (const std::string& name : kEffects) {
        Clip clip;
        ASSERT_TRUE(Decode(FindClip("Audio/Sfx/" + name), clip)) << name;
        effectLevels.push_back(clip.LoudestWindowDb());
    }
    std::sort(effectLevels.begin(), effectLevels.end());
    // The upper median: with 18 effects this is the tenth quietest. One very loud or very soft
    // effect hardly moves it, as it would a mean.
    const double typicalEffect = effectLevels[effectLevels.size() / 2];

    for (int i = 0; i < 3; ++i) {
        const std::string name = "Audio/Music/Music_" + std::to_string(i);
        SCOPED_TRACE(name);
        const fs::path path = FindClip(name);
        ASSERT_FALSE(path.empty());
        Clip clip;
        ASSERT_TRUE(Decode(path, clip));
        EXPECT_GE(clip.Seconds(), 30.0);
        EXPECT_LE(clip.Seconds(), 60.0);
        EXPECT_LT(clip.PeakDb(), -1.0);
        // 6 dB is about half the amplitude. If the typical effect peaks at -12 dB in its loudest
        // 50 ms, the loop's overall level has to be below -18 dB.
        EXPECT_LT(clip.RmsDb(), typicalEffect - 6.0);
        EXPECT_GT(clip.RmsDb(), -30.0);
        // Seamless: the jump from the last sample back to the first is no bigger than the
        // music's ordinary steps from one sample to the next.
        const std::vector<std::int16_t>& s = clip.samples;
        const std::size_t frames = s.size() / 2;
        std::vector<int> steps;
        steps.reserve(frames);
        for (std::size_t f = 1; f < frames; ++f) {
            // Steps are measured on the left channel, and the limit they give serves both
            // channels. The subtraction is done in int, so a jump across the whole 16-bit range
            // fits.
            steps.push_back(std::abs(s[f * 2] - s[(f - 1) * 2]));
        }
        // Puts the 99th-percentile step in its place without a full sort. Using the largest step
        // instead would let a single sharp attack excuse an audible click at the join.
        std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 99 / 100), steps.end());
        const int ordinary = steps[steps.size() * 99 / 100];
        for (int channel = 0; channel < 2; ++channel) {
            // Compares the channel's sample in the first frame with the one in the last frame, the
            // two that meet when the loop starts over.
            const int wrap = std::abs(s[static_cast<std::size_t>(channel)] - s[(frames - 1) * 2 + static_cast<std::size_t>(channel)]);
            EXPECT_LE(wrap, ordinary) << "click where the loop wraps, channel " << channel;
        }
    }
}

TEST_F(GeneratedAssets, TheGeneratorMakesTheSameBytesAgain)
{
    // The process id keeps test processes running side by side out of each other's folder;
    // clearing it first removes what an earlier process with the same id may have left.
    const fs::path temp = fs::temp_directory_path() / ("quillmoor-artgen-" + std::to_string(getpid()));
    fs::remove_all(temp);
    fs::create_directories(temp);
    const std::string out = (temp / "out").string();
    const std::string work = (temp / "work").string();
    const std::string art = QUILLMOOR_ART_SOURCE_DIR;
    const std::string tool = QUILLMOOR_ARTGEN_PATH;
    // A sample of every kind of source: emoji, drawn food, frame templates, text, people,
    // synthesised effects, speech and one music loop.
    const std::vector<std::string> pictures = {"FoodIcons/Apple", "FoodIcons/DragonFruit", "Hazards/Decay_2",
                                               "UI/ButtonRed", "Title/Title", "Customers/Look3/Wave_2",
                                               "Backgrounds/Board_1"};
    // Joins the names with commas into the single value that --only takes, with no comma in front
    // of the first.
    std::string only;
    for (const std::string& p : pictures) {
        only += (only.empty() ? "" : ",") + p;
    }
    ASSERT_EQ(RunTool({tool, "pictures", "--art", art, "--out", out, "--work", work, "--only", only}), 0);
    // Run without --only, because each clip in kEffects is compared below.
    ASSERT_EQ(RunTool({tool, "sfx", "--out", out}), 0);
    ASSERT_EQ(RunTool({tool, "voices", "--out", out, "--work", work, "--only", "Female_1"}), 0);
    ASSERT_EQ(RunTool({tool, "music", "--out", out, "--work", work, "--only", "Music_2"}), 0);

    std::vector<std::string> files;
    for (const std::string& p : pictures) {
        files.push_back(p + ".png");
    }
    for (const std::string& e : kEffects) {
        files.push_back("Audio/Sfx/" + e + ".wav");
    }
    files.push_back("Audio/Voices/Female_1.wav");
    files.push_back("Audio/Music/Music_2.ogg");
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string again = ReadFile(fs::path(out) / file);
        // Has to come before the comparison: ReadFile gives an empty string for a missing file, so
        // two missing files would count as equal.
        ASSERT_FALSE(again.empty());
        // Compared inside EXPECT_TRUE so that a failure prints the message and not the binary
        // contents of both files.
        EXPECT_TRUE(again == ReadFile(ResourceRoot() / file)) << "bytes differ from the build's copy";
    }
    fs::remove_all(temp);
}

}
