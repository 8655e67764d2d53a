/*
 * Lays the listed pictures out on one grid page and saves it as a PNG. Make opens both fonts,
 * sizes the page from the entry count, then handles one entry at a time: checkerboard, picture
 * scaled to fit, name, pixel size. Later draws cover earlier ones, so that order matters. SDL_ttf
 * must be initialised before the call.
 */
#include "tools/artgen/ContactSheet.h"

#include "tools/artgen/Image.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace Quillmoor::ArtGen {

namespace {

constexpr const char* kLabelFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kTitleFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr int kColumns = 14;
constexpr int kThumb = 150;
constexpr int kCellWidth = 176;
constexpr int kCellHeight = 200;
constexpr int kMargin = 24;
constexpr int kHeader = 70;

// FromSurface frees the surface, so nothing is released here. When rendering fails, a transparent
// 1 x 1 image is returned and drawing it changes nothing.
Image RenderText(TTF_Font* font, const std::string& text, SDL_Color colour)
{
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), colour);
    if (surface == nullptr) {
        return Image(1, 1);
    }
    return Image::FromSurface(surface);
}

}

void ContactSheet::Make(const std::vector<PictureEntry>& entries, const std::string& resourceDir,
                        const std::string& sheetPath)
{
    TTF_Font* label = TTF_OpenFont(kLabelFont, 12);
    TTF_Font* title = TTF_OpenFont(kTitleFont, 30);
    if (label == nullptr || title == nullptr) {
        throw std::runtime_error(std::string("cannot open the label font: ") + TTF_GetError());
    }
    const int count = static_cast<int>(entries.size());
    // Rounds up: 15 entries give 28 / 14 = 2 rows. With no entries the page is just the header and
    // margin, 94 pixels high.
    const int rows = (count + kColumns - 1) / kColumns;
    Image sheet(kMargin * 2 + kColumns * kCellWidth, kHeader + kMargin + rows * kCellHeight);
    sheet.Fill(0.22f, 0.20f, 0.27f, 1.0f);
    sheet.Draw(RenderText(title, "Quillmoor art contact sheet (" + std::to_string(count) + " pictures)",
                          SDL_Color{255, 240, 210, 255}),
               kMargin, 18);

    for (int i = 0; i < count; ++i) {
        const PictureEntry& entry = entries[static_cast<std::size_t>(i)];
        // Cells fill row by row: entry 15 lands in column 1, row 1, at x 200 and y 270.
        const int cx = kMargin + (i % kColumns) * kCellWidth;
        const int cy = kHeader + (i / kColumns) * kCellHeight;
        const int tx = cx + (kCellWidth - kThumb) / 2;
        const int ty = cy + 4;
        Image checker(kThumb, kThumb);
        for (int y = 0; y < kThumb; ++y) {
            for (int x = 0; x < kThumb; ++x) {
                // Integer division groups the pixels into 10-pixel squares, and the parity of the
                // two square numbers alternates the shade.
                const bool dark = ((x / 10) + (y / 10)) % 2 == 0;
                const float v = dark ? 0.62f : 0.78f;
                float* p = checker.At(x, y);
                p[0] = v;
                p[1] = v;
                p[2] = v;
                p[3] = 1.0f;
            }
        }
        sheet.Draw(checker, tx, ty);
        const std::filesystem::path file = std::filesystem::path(resourceDir) / (entry.name + ".png");
        const Image picture = Image::Load(file.string());
        // The cap at 1 leaves small pictures at their own size; a 600 x 300 picture gets 0.25 and
        // becomes 150 x 75.
        const float scale = std::min(1.0f, std::min(static_cast<float>(kThumb) / static_cast<float>(picture.Width()),
                                                    static_cast<float>(kThumb) / static_cast<float>(picture.Height())));
        // A 2000 x 4 strip would round to height 0, so each side is held at 1 or more.
        const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(picture.Width()) * scale)));
        const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(picture.Height()) * scale)));
        sheet.Draw(picture.Resized(w, h), tx + (kThumb - w) / 2, ty + (kThumb - h) / 2);
        const Image name = RenderText(label, entry.name, SDL_Color{255, 255, 255, 255});
        // A name wider than its cell starts at the cell's left edge and runs over to the right.
        sheet.Draw(name, cx + std::max(0, (kCellWidth - name.Width()) / 2), ty + kThumb + 6);
        const Image size = RenderText(label, std::to_string(picture.Width()) + " x " + std::to_string(picture.Height()),
                                      SDL_Color{190, 190, 200, 255});
        sheet.Draw(size, cx + (kCellWidth - size.Width()) / 2, ty + kThumb + 22);
    }
    TTF_CloseFont(label);
    TTF_CloseFont(title);
    std::filesystem::create_directories(std::filesystem::path(sheetPath).parent_path());
    sheet.Save(sheetPath);
}

}
